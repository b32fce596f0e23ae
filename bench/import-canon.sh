#!/usr/bin/env bash
# Measures vesk-import --build on a canon-shaped TEI corpus of the given
# size (bench/make-canon-tei.py): characters a second (of the text the
# builder indexed, over the wall time of import and build, and over the CPU
# time, which is what the wall time comes to on an idle machine: the work
# runs on one thread), peak memory of
# the importer and its worker (GNU time), and the longest time between two
# progress lines.
#
#   bench/import-canon.sh [CHARS] [WORK_DIR]   default: 100000000, a new temporary folder
#
# Targets: >= 1.5 M characters a second, peak under 1 GiB whatever the size,
# progress all along. The input is made in WORK_DIR/input when missing and
# kept there (it takes minutes to write; WORK_DIR should lie outside the
# checkout); the outputs are removed afterwards, and so is a WORK_DIR that
# the script made itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
importer="${VESK_BIN:-$root/build/bin}/vesk-import"
chars="${1:-100000000}"
work="${2:-}"
made_work=0
if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  made_work=1
fi
cleanup() {
  rm -rf "$work/source" "$work/data" "$work/log"
  if ((made_work)); then rm -rf "$work"; fi
}
trap cleanup EXIT

if [[ ! -d "$work/input" ]]; then
  echo "writing $chars characters of TEI into $work/input ..." >&2
  python3 "$root/bench/make-canon-tei.py" "$work/input.partial" --chars "$chars" 2>/dev/null
  mv "$work/input.partial" "$work/input"
fi
files=$(find "$work/input" -name '*.xml' | wc -l)
size=$(du -sm "$work/input" | cut -f1)
echo "== $files files, $size MB"

# Each line of standard error with the time it came, for the gaps between
# progress lines.
start=$(date +%s.%N)
/usr/bin/time -f "time: wall %e s, cpu %U s user + %S s system, peak %M KiB" \
  "$importer" --from tei --progress --build "$work/data" "$work/input" "$work/source" 2>&1 >/dev/null |
  while IFS= read -r line; do printf '%s %s\n' "$(date +%s.%N)" "$line"; done >"$work/log"

grep -v ' progress ' "$work/log" | cut -d' ' -f2-
awk -v start="$start" '
  BEGIN { last = start }
  / progress / {
    gap = $1 - last
    if (gap > worst) { worst = gap; where = $3 " " $4 }
    last = $1; n++
  }
  / vesk-import: wrote / { flush = $1 - last }
  / vesk-import: built / { for (i = 1; i <= NF; i++) if ($i == "whole") whole = $(i + 1) + 0 }
  / time: wall / { wall = $4; cpu = $7 + $11 }
  END {
    printf "progress: %d lines, longest gap %.1f s (before \"%s\"); from the last to the end (the flush): %.1f s\n", n, worst, where, flush
    if (wall > 0) printf "speed: %.2f M characters a second of wall time, %.2f M of CPU time (%d characters)\n", whole / wall / 1e6, whole / cpu / 1e6, whole
  }' "$work/log"
