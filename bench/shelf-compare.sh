#!/usr/bin/env bash
# The shelf benchmark in one run: a generated shelf of CHARS characters made
# (or brought up to date) by bench/make-shelf.py, then measured by
# shelf_compare_bench: every query of compare_bench's set and of
# bench/shelf-queries.txt on the whole shelf, in process and as a vesk-tool
# process (median and p95, CPU time beside wall time), and one member beside
# FTS5's whole-text trigram table of its pages.
#
#   bench/shelf-compare.sh [--chars N] [--members K] [--work DIR] [--clean]
#                          [-- SHELF_COMPARE_BENCH OPTIONS...]
#
#   --chars N   default 1e9 (an hour of this machine and about 35 GB);
#               e.g. --chars 1e8 for a quick shelf of four members
#   --work DIR  where the shelf, its sources and the FTS5 table go, outside
#               the checkout (default: see bench/make-shelf.py)
#   --clean     remove DIR after the run (otherwise it is kept, and the next
#               run keeps every member still current)
#   after --:   --runs N, --tool-runs N, --peer-runs N, --anchor-member K, ...
#
# VESK_BUILD_DIR overrides build/. Needs libsqlite3-dev.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESK_BUILD_DIR:-$root/build}"
make_options=()
clean=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --chars|--members|--work) make_options+=("$1" "$2"); shift 2 ;;
    --clean) clean=1; shift ;;
    --) shift; break ;;
    *) echo "bench/shelf-compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
cmake --build "$build" --target shelf_compare_bench vesk-tool vesk-build >/dev/null
if [[ ! -f "$build/demo-source/contents.txt" ]]; then
  echo "no demo source at $build/demo-source: run ./run or scripts/make-demo-data.sh first" >&2
  exit 2
fi
work="$(python3 "$root/bench/make-shelf.py" "${make_options[@]}" --print-work)"
python3 "$root/bench/make-shelf.py" "${make_options[@]}" --bin "$build/bin" --demo-source "$build/demo-source"
status=0
"$build/bin/shelf_compare_bench" --shelf "$work/shelf" --tool "$build/bin/vesk-tool" --work "$work/anchor" \
  --queries "$root/bench/shelf-queries.txt" --reuse "$@" || status=$?
echo
echo "disk use of $work after the run (the FTS5 table included): $(du -sh "$work" | cut -f1)"
if [[ $clean == 1 ]]; then
  python3 "$root/bench/make-shelf.py" "${make_options[@]}" --clean
fi
exit "$status"
