#!/usr/bin/env python3
"""Makes a generated shelf of CHARS characters for the shelf benchmark, one
member at a time: its source written by bench/make-shelf-source.py, built by
vesk-build in bounded memory, its source removed, then the next member; the
shelf's manifest written last (vesk-tool shelf).

usage: make-shelf.py [--chars N] [--members K] [--work DIR] [--seed S]
                     [--memory MIB] [--bin DIR] [--demo-source DIR]
                     [--demo-data DIR] [--keep-source] [--clean]

  --chars N      characters on the shelf (default 1e9; e.g. --chars 1e8)
  --members K    default: one per 2e8 characters, at least 4
  --work DIR     where the shelf and its sources go (never inside the
                 checkout); default $VESK_SHELF_WORK, else
                 /work/tmp-shelfbench when /work exists, else
                 $TMPDIR/vesk-shelfbench. The shelf is DIR/shelf.
  --memory MIB   vesk-build's memory budget (default 512; its peak stays
                 under 1 GiB, checked after every build)
  --bin DIR      where vesk-build and vesk-tool are (default build/bin)
  --clean        remove DIR (what an earlier run made there) and stop

Resumable: a member whose record in DIR/stamps says it was made from the
same plan (characters, members, seed, the generator's and the builder's
bytes) and whose data folder still holds that complete build is kept.
Refuses to start when the disk holding DIR has less free space than the
members still to build need, estimated from the demo data folder's bytes
per character of the demo source. Prints the peak disk use of DIR (sampled
every few seconds while building).
"""
import argparse
import fcntl
import hashlib
import math
import os
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GENERATOR = os.path.join(ROOT, "bench", "make-shelf-source.py")
OWN_MARK = ".vesk-shelfbench"   # marks a work folder this script made
MAX_BUILD_RSS_KIB = 1024 * 1024
FTS5_BYTES_PER_CHAR = 12


def default_work():
    if os.environ.get("VESK_SHELF_WORK"):
        return os.environ["VESK_SHELF_WORK"]
    if os.path.isdir("/work"):
        return "/work/tmp-shelfbench"
    return os.path.join(os.environ.get("TMPDIR", "/tmp"), "vesk-shelfbench")


def file_digest(path):
    h = hashlib.sha1()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def tree_bytes(path):
    """Bytes of the blocks the files under path take."""
    total = 0
    for root, _, files in os.walk(path):
        for name in files:
            try:
                total += os.lstat(os.path.join(root, name)).st_blocks * 512
            except OSError:
                pass
    return total


class PeakDisk:
    """The largest size of a folder seen, sampled in the background."""

    def __init__(self, path):
        self.path, self.peak = path, 0
        self._stop = threading.Event()
        self._thread = None

    def sample(self):
        self.peak = max(self.peak, tree_bytes(self.path))

    def __enter__(self):
        def run():
            while not self._stop.wait(3.0):
                self.sample()
        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self.sample()


def read_marker(folder):
    """(id, {file: size}) of a complete generation marker, or None."""
    try:
        with open(os.path.join(folder, "vesk-generation"), encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return None
    if "\nstate complete\n" not in text:
        return None
    m = re.search(r"^id ([0-9a-f]{16})$", text, re.M)
    files = dict((name, int(size)) for name, size in re.findall(r"^file (\S+) (\d+)$", text, re.M))
    return (m.group(1), files) if m else None


def member_is_current(folder, stamp_path, plan):
    marker = read_marker(folder)
    if marker is None or not os.path.isfile(stamp_path):
        return False
    with open(stamp_path, encoding="utf-8") as f:
        stamp = f.read()
    if stamp != "%s\ngeneration %s\n" % (plan, marker[0]):
        return False
    for name, size in marker[1].items():
        try:
            if os.path.getsize(os.path.join(folder, name)) != size:
                return False
        except OSError:
            return False
    return True


def run(argv, **kw):
    result = subprocess.run(argv, **kw)
    if result.returncode != 0:
        sys.exit("failed (status %d): %s" % (result.returncode, " ".join(argv)))
    return result


def demo_figures(args):
    """Characters of the demo source (as the generator counts them) and bytes
    of its data folder and of its source, for the estimates."""
    out = subprocess.run([sys.executable, GENERATOR, args.demo_source, "-", "--demo-chars", "--member", "1"],
                         capture_output=True, text=True, check=True).stdout
    chars = int(out.split()[0])
    data = sum(os.lstat(os.path.join(args.demo_data, n)).st_blocks * 512 for n in os.listdir(args.demo_data)
               if n.startswith("Index") or n in ("kav.dir", "yitizi.txt"))
    return chars, data, tree_bytes(args.demo_source)


def main():
    parser = argparse.ArgumentParser(description="a generated shelf for the shelf benchmark")
    parser.add_argument("--chars", type=float, default=1e9)
    parser.add_argument("--members", type=int, default=0)
    parser.add_argument("--work", default=default_work())
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--memory", type=int, default=512)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--demo-source", default=os.path.join(ROOT, "build", "demo-source"))
    parser.add_argument("--demo-data", default=None)
    parser.add_argument("--keep-source", action="store_true")
    parser.add_argument("--clean", action="store_true")
    parser.add_argument("--print-work", action="store_true", help="print the work folder and stop")
    args = parser.parse_args()
    args.chars = int(args.chars)
    if args.members <= 0:
        args.members = max(4, math.ceil(args.chars / 2e8))
    args.demo_data = args.demo_data or args.bin
    if args.members > 255:
        sys.exit("%d members: a shelf holds at most 255" % args.members)
    work = os.path.abspath(args.work)
    if os.path.commonpath([work, ROOT]) == ROOT:
        sys.exit("--work %s is inside the checkout: give a folder outside it" % work)
    if args.print_work:
        print(work)
        return

    if args.clean:
        if not os.path.exists(work):
            print("nothing to clean at %s" % work)
            return
        if not os.path.isfile(os.path.join(work, OWN_MARK)):
            sys.exit("%s was not made by make-shelf.py (no %s): not removed" % (work, OWN_MARK))
        lock = open(os.path.join(work, OWN_MARK), "a")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            sys.exit("another make-shelf.py is at work in %s: not removed" % work)
        freed = tree_bytes(work)
        shutil.rmtree(work)
        print("removed %s (%.1f GB)" % (work, freed / 1e9))
        return

    builder = os.path.join(args.bin, "vesk-build")
    tool = os.path.join(args.bin, "vesk-tool")
    for program in (builder, tool):
        if not os.access(program, os.X_OK):
            sys.exit("no %s: build the vesk-build and vesk-tool targets first" % program)
    if not os.path.isfile(os.path.join(args.demo_source, "contents.txt")):
        sys.exit("no demo source at %s (scripts/make-demo-data.sh makes it)" % args.demo_source)
    if read_marker(args.demo_data) is None:
        sys.exit("no demo data folder at %s (give --demo-data)" % args.demo_data)

    os.makedirs(work, exist_ok=True)
    if os.listdir(work) and not os.path.isfile(os.path.join(work, OWN_MARK)):
        sys.exit("%s holds files make-shelf.py did not make: give an empty or new folder" % work)
    # One run at a time in a work folder: the mark is also the lock.
    lock = open(os.path.join(work, OWN_MARK), "a")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit("another make-shelf.py is at work in %s" % work)
    shelf = os.path.join(work, "shelf")
    stamps = os.path.join(work, "stamps")
    sources = os.path.join(work, "source")
    for folder in (shelf, stamps, sources):
        os.makedirs(folder, exist_ok=True)

    digests = "generator %s, builder %s" % (file_digest(GENERATOR), file_digest(builder))
    plan_of = lambda i: "member %d of %d, %d characters, seed %d, %s" % (i, args.members, args.chars, args.seed, digests)
    names = ["m%d" % i for i in range(1, args.members + 1)]
    todo = [i for i in range(1, args.members + 1)
            if not member_is_current(os.path.join(shelf, names[i - 1]), os.path.join(stamps, names[i - 1]), plan_of(i))]

    demo_chars, demo_data_bytes, demo_source_bytes = demo_figures(args)
    per_member = args.chars / args.members
    data_per_char = demo_data_bytes / demo_chars
    source_per_char = demo_source_bytes / demo_chars
    # The members still to build, one member's source, and the builder's
    # sorted runs (at most about the member's data again) beside it; the
    # benchmark's FTS5 table of one member (about 10 bytes a character); a
    # tenth more for the estimate's error.
    need = int((len(todo) * per_member * data_per_char
                + (per_member * (source_per_char + data_per_char) if todo else 0)
                + per_member * FTS5_BYTES_PER_CHAR) * 1.1)
    free = shutil.disk_usage(work).free
    print("shelf: %d characters in %d members (%.3g each) at %s; %d to build, %d kept"
          % (args.chars, args.members, per_member, shelf, len(todo), args.members - len(todo)))
    print("demo: %.1f bytes of data and %.1f of source a character; need %.1f GB free, have %.1f GB"
          % (data_per_char, source_per_char, need / 1e9, free / 1e9))
    if free < need:
        sys.exit("not enough free space at %s: %.1f GB needed, %.1f GB free (try a smaller --chars)"
                 % (work, need / 1e9, free / 1e9))

    with PeakDisk(work) as peak:
        for i in todo:
            name = names[i - 1]
            source = os.path.join(sources, name)
            data = os.path.join(shelf, name)
            stamp = os.path.join(stamps, name)
            for old in (stamp,):
                if os.path.exists(old):
                    os.remove(old)
            shutil.rmtree(source, ignore_errors=True)
            start = time.time()
            run([sys.executable, GENERATOR, args.demo_source, source, "--chars", str(args.chars),
                 "--members", str(args.members), "--member", str(i), "--seed", str(args.seed)])
            generated = time.time() - start
            start = time.time()
            build = run(["/usr/bin/time", "-f", "%M %e %U %S", builder, "--force", "--quiet",
                         "--memory", str(args.memory), source, data], stderr=subprocess.PIPE, text=True)
            rss_kib, wall, user, system = build.stderr.strip().splitlines()[-1].split()
            print("  %s: generated in %.0f s; built in %s s wall, %.0f s CPU, peak %.0f MiB"
                  % (name, generated, wall, float(user) + float(system), int(rss_kib) / 1024), flush=True)
            if int(rss_kib) >= MAX_BUILD_RSS_KIB:
                print("  %s: the build's peak passed 1 GiB: lower --memory" % name, file=sys.stderr)
            marker = read_marker(data)
            if marker is None:
                sys.exit("%s: no complete build after vesk-build" % data)
            if not args.keep_source:
                shutil.rmtree(source)
            with open(stamp + ".tmp", "w", encoding="utf-8") as f:
                f.write("%s\ngeneration %s\n" % (plan_of(i), marker[0]))
            os.replace(stamp + ".tmp", stamp)

        # Members of an earlier, larger plan are no part of this shelf.
        for entry in os.listdir(shelf):
            if re.fullmatch(r"m\d+", entry) and entry not in names:
                shutil.rmtree(os.path.join(shelf, entry))
                if os.path.exists(os.path.join(stamps, entry)):
                    os.remove(os.path.join(stamps, entry))
        manifest = os.path.join(shelf, "vesk-shelf.txt")
        listed = []
        if os.path.isfile(manifest):
            listing = subprocess.run([tool, "shelf", "list", shelf], capture_output=True, text=True).stdout
            listed = [line.split("\t")[1] for line in listing.splitlines() if line.count("\t") >= 2]
        if listed == names:
            run([tool, "shelf", "renew", shelf], stdout=subprocess.DEVNULL)
        else:
            if os.path.exists(manifest):
                os.remove(manifest)
            run([tool, "shelf", "make", shelf] + names, stdout=subprocess.DEVNULL)
    print("peak disk use of %s: %.2f GB; now %.2f GB" % (work, peak.peak / 1e9, tree_bytes(work) / 1e9))
    print("shelf ready: %s" % shelf)


if __name__ == "__main__":
    main()
