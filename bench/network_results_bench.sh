#!/bin/sh
# The results file of network runs, side by side with a run that writes
# none: kirvo run on ACTIVSg2000 (typical machines, a fault at bus 1002
# cleared after 50 ms by opening 1002-1007, 10 s at 1 ms: 10,000 steps) with
# NAME.h5 and with --no-results, the best wall time of three each, with
# the peak memory and the file's size; the same with every bus's voltage
# saved; ACTIVSg10k's peak memory with and without the file (no bus
# outputs); then kirvo plot and kirvo export of both runs: their time, peak
# memory and the page's size.
#
# Usage: bench/network_results_bench.sh [path/to/kirvo] [matpower data folder]
# Without a program it builds kirvo in build-bench/; the data folder is
# ../shared/data/matpower beside the project by default.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "${1:-}"
DATA=${2:-$ROOT/../shared/data/matpower}
DATA=$(cd "$DATA" && pwd)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# best_of NAME ARGS...: the best wall time of three runs, and the peak memory
# of the last, as "S s, KB KB".
best_of() {
  label=$1
  shift
  best=""
  for i in 1 2 3; do
    /usr/bin/time -f "%e %M" -o time.out "$KIRVO" "$@" > /dev/null
    read -r wall peak < time.out
    if [ -z "$best" ] || [ "$(echo "$wall < $best" | bc)" = 1 ]; then best=$wall; fi
  done
  printf '%-44s %6s s  %8s KB\n' "$label" "$best" "$peak"
}

G2000="$DATA/case_ACTIVSg2000.m --machines typical --fault 1002 --clear 0.15 --open 1002-1007 --end 10 --step 0.001"
G10K="$DATA/case_ACTIVSg10k.m --machines typical --fault 10002 --clear 0.15 --open 10002-10001 --end 10 --step 0.001"

echo "== kirvo run, wall time (best of 3) and peak memory"
# shellcheck disable=SC2086
best_of "ACTIVSg2000 --no-results" run $G2000 --no-results
# shellcheck disable=SC2086
best_of "ACTIVSg2000 with g2000.h5" run $G2000 --output g2000
# shellcheck disable=SC2086
best_of "ACTIVSg2000 with every bus (g2000b.h5)" run $G2000 --output g2000b --save-buses all
# shellcheck disable=SC2086
best_of "ACTIVSg10k --no-results" run $G10K --no-results
# shellcheck disable=SC2086
best_of "ACTIVSg10k with g10k.h5" run $G10K --output g10k
ls -l g2000.h5 g2000b.h5 g10k.h5 | awk '{printf "%-12s %12d bytes\n", $9, $5}'

echo "== kirvo plot and export of the files"
for name in g2000 g10k; do
  best_of "plot $name" plot "$name"
  best_of "export $name (CSV)" export "$name" -o "$name.csv"
  ls -l "$name.html" "$name.csv" | awk '{printf "%-12s %12d bytes\n", $9, $5}'
done
