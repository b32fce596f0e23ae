#!/usr/bin/env bash
# A shelf searched as one against its members searched one by one, in
# process (shelf_bench) and as processes (vesk-tool search on the shelf
# against vesk-tool search on each member in turn, the records written to
# /dev/null). Usage: bench/shelf.sh SHELF [RUNS] KEYWORD...
# Each process figure is the median wall-clock time of RUNS runs, in ms.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESK_BUILD_DIR:-$root/build}"
shelf="${1:?usage: bench/shelf.sh SHELF [RUNS] KEYWORD...}"
shift
runs=11
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then runs="$1"; shift; fi
(( $# > 0 )) || { echo "usage: bench/shelf.sh SHELF [RUNS] KEYWORD..." >&2; exit 2; }
cmake --build "$build" --target shelf_bench vesk-tool >/dev/null
tool="$build/bin/vesk-tool"
"$build/bin/shelf_bench" "$shelf" --runs "$runs" "$@"

mapfile -t members < <("$tool" shelf list "$shelf" | cut -f2)
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
now() { date +%s%N; }
echo
echo "as processes (${#members[@]} members, $runs runs; medians in ms)"
printf '%-12s %12s %12s\n' keyword shelf "one by one"
for keyword in "$@"; do
  shelfTimes=() memberTimes=()
  for ((run = 0; run < runs; run++)); do
    start=$(now)
    "$tool" search --data "$shelf" "$keyword" >/dev/null
    shelfTimes+=($(( ($(now) - start) / 1000 )))
    start=$(now)
    for member in "${members[@]}"; do
      "$tool" search --data "$shelf/$member" "$keyword" >/dev/null
    done
    memberTimes+=($(( ($(now) - start) / 1000 )))
  done
  printf '%-12s %12s %12s\n' "$keyword" \
    "$(printf '%s\n' "${shelfTimes[@]}" | median | awk '{ printf "%.2f", $1 / 1000 }')" \
    "$(printf '%s\n' "${memberTimes[@]}" | median | awk '{ printf "%.2f", $1 / 1000 }')"
done
