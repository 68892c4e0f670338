#!/bin/sh
# Network screening benchmark: `kirvo screen` on a large MATPOWER network
# (ACTIVSg2000 by default), 3 s simulated after time 0 with the fault at
# 0.1 s, 1 ms step, threshold 180 degrees, relative criterion:
#   1. the fault at every bus cleared without opening (--all --no-open),
#      or every EVERY-th bus with --every EVERY;
#   2. a sample of the bus-branch pairs: every SAMPLE-th in-service branch
#      of the file, the fault at each of its two ends cleared by opening it
#      (that circuit alone, F-T:K).
# For each it prints the contingencies, the wall time, the threads, the
# contingencies per core-second (contingencies / (wall time * threads)),
# how many split the network, and the 10 most critical of those that do
# not, with their critical clearing times.
#
# Usage: bench/network_screen_bench.sh [path/to/kirvo] [--jobs N] [--every N]
#                                      [--sample N] [--network FILE.m]
#                                      [--machines TABLE.csv|typical]
# Defaults: --jobs 15, --every 1, --sample 20,
#   --network ../shared/data/matpower/case_ACTIVSg2000.m, --machines typical.
# Without a kirvo path it builds kirvo in build-bench/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
KIRVO=
if [ $# -ge 1 ] && [ "${1#--}" = "$1" ]; then KIRVO=$1; shift; fi
JOBS=15
EVERY=1
SAMPLE=20
NETWORK=$ROOT/../shared/data/matpower/case_ACTIVSg2000.m
[ -f "$NETWORK" ] || NETWORK=/work/shared/data/matpower/case_ACTIVSg2000.m
MACHINES=typical
while [ $# -ge 2 ]; do
  case $1 in
    --jobs) JOBS=$2 ;;
    --every) EVERY=$2 ;;
    --sample) SAMPLE=$2 ;;
    --network) NETWORK=$2 ;;
    --machines) MACHINES=$2 ;;
    *) sed -n 2,21p "$0"; exit 2 ;;
  esac
  shift 2
done
[ $# -eq 0 ] || { sed -n 2,21p "$0"; exit 2; }
[ -f "$NETWORK" ] || { echo "no network file $NETWORK" >&2; exit 2; }
NETWORK=$(cd "$(dirname "$NETWORK")" && pwd)/$(basename "$NETWORK")
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "$KIRVO"
NAME=$(basename "$NETWORK" .m)
OPTIONS="--machines $MACHINES --fault-time 0.1 --end 3 --step 0.001 --threshold 180"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The in-service rows of mpc.bus (bus numbers) and mpc.branch (from, to).
awk '/^mpc\.bus *=/ { b = 1; next } /^mpc\.branch *=/ { r = 1; next } /\]/ { b = 0; r = 0 }
     b && NF > 1 { gsub(";", ""); if ($2 != 4) print "bus", $1 }
     r && NF > 10 { gsub(";", ""); k = ($1 < $2) ? $1 " " $2 : $2 " " $1
                    c = ++circuits[k]; if ($11 > 0) print "branch", $1, $2, c }' "$NETWORK" > rows

# Runs kirvo screen with a contingency list, prints the figures and the top 10.
screen() {  # label list
  count=$(grep -c . "$2")
  s=$(date +%s.%N)
  # shellcheck disable=SC2086
  "$KIRVO" screen "$NETWORK" $OPTIONS --list "$2" --jobs "$JOBS" > out 2> err || {
    echo "kirvo screen failed:" >&2; cat err >&2; exit 1; }
  e=$(date +%s.%N)
  awk -v l="$1" -v c="$count" -v s="$s" -v e="$e" -v j="$JOBS" 'BEGIN {
    t = e - s
    printf "%s: %d contingencies in %.1f s on %d threads: %.3f contingencies per core-second\n",
           l, c, t, j, c / (t * j) }'
  awk -F, 'NR > 1 && $14 == 1 { n++; if ($4 == "unstable_at_once") u++ }
    END { printf "  %d split the network (%d of them unstable even when cleared at once)\n", n, u }' \
    "${NAME}_screen.csv"
  echo "  the 10 most critical that do not split it (rank, bus, opened, critical clearing time s,"
  echo "  bracket of fault durations s, energy estimate of the clearing time s):"
  awk -F, 'NR > 1 && $14 == 0 && shown++ < 10 {
    cct = $5 == "" ? "inestable" : sprintf("%.4f", 0.1 + $5)
    printf "  %4d  %-6s  %-14s  %-10s  [%s, %s]  %s\n", $1, $2, ($3 == "" ? "-" : $3), cct, $6, $7,
           ($18 == "" ? "-" : $18) }' "${NAME}_screen.csv"
}

echo "network $NAME ($NETWORK), $OPTIONS"
echo "cores: $(nproc), threads: $JOBS"
awk -v every="$EVERY" '$1 == "bus" { if (n++ % every == 0) print $2 }' rows > buses.txt
screen "fault at every ${EVERY}. bus cleared without opening" buses.txt
awk -v sample="$SAMPLE" '$1 == "branch" { if (n++ % sample == 0) {
       print $2, $2 "-" $3 ":" $4; print $3, $3 "-" $2 ":" $4 } }' rows > pairs.txt
screen "bus-branch pairs of every ${SAMPLE}. branch" pairs.txt
