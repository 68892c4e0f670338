#!/bin/sh
# Screening benchmark: `kirvo screen` on every contingency of a case with 1,
# 2 and 4 jobs, the wall time of each (best of three runs), the speedups
# against one job, and a check that the three runs wrote the same bytes.
#
# Usage: bench/screen_bench.sh CASE.EST [path/to/kirvo] [-- screen options]
# The screen options default to "--end 3 --step 0.001" (3 s simulated in
# steps of 1 ms).  Without a kirvo path it builds kirvo in build-bench/.
#   bench/screen_bench.sh examples/CASE39.EST
#   bench/screen_bench.sh examples/NUEVEBAR.EST build/kirvo -- --end 3 --step 0.001
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n 2,11p "$0"; exit 2; }
CASE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
KIRVO=
if [ $# -ge 1 ] && [ "$1" != "--" ]; then KIRVO=$1; shift; fi
if [ $# -ge 1 ] && [ "$1" = "--" ]; then shift; fi
OPTIONS=${*:-"--end 3 --step 0.001"}
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "$KIRVO"
NAME=$(basename "$CASE" .EST)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$CASE" "$WORK/"
cd "$WORK"

best() {  # best wall time in seconds of three runs of: kirvo screen NAME --jobs $1
  b=
  for run in 1 2 3; do
    s=$(date +%s.%N)
    # shellcheck disable=SC2086
    "$KIRVO" screen "$NAME" --jobs "$1" $OPTIONS > "out.$1" 2>/dev/null || {
      echo "kirvo screen failed with --jobs $1" >&2; exit 1; }
    e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  cp "${NAME}_screen.csv" "csv.$1"
  cp "${NAME}_screen.html" "html.$1"
  echo "$b"
}

COUNT=$("$KIRVO" screen "$NAME" --jobs 1 $OPTIONS --json 2>/dev/null | grep -c '"fault_bus"')
TRIALS=$(awk -F, 'NR > 1 { s += $17 } END { print s }' "${NAME}_screen.csv")
echo "case $NAME: $COUNT contingencies, $TRIALS trial runs, options: $OPTIONS"
echo "cores: $(nproc)"
T1=$(best 1)
T2=$(best 2)
T4=$(best 4)
for n in 1 2 4; do
  eval t=\$T$n
  awk -v n="$n" -v t="$t" -v t1="$T1" 'BEGIN { printf "  --jobs %d  %7.3f s  speedup %5.2f\n", n, t, t1 / t }'
done
for n in 2 4; do
  cmp -s out.1 "out.$n" && cmp -s csv.1 "csv.$n" && cmp -s html.1 "html.$n" || {
    echo "  the output with --jobs $n differs from --jobs 1" >&2; exit 1; }
done
echo "  the outputs of 1, 2 and 4 jobs are identical"
