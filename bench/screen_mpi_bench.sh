#!/bin/sh
# Screening over threads and MPI processes: `kirvo screen` on every
# contingency of a case with 1 thread, 12 threads in one process, 4 MPI
# processes of 3 threads each and 15 threads in one process; the wall time
# of each (best of three), the speedup and parallel efficiency against one
# thread, the contingencies per core-second, the time a job of 4 processes
# takes to start and end, the machine's load before and after, and a
# check that every run wrote the same bytes.
#
# Usage: bench/screen_mpi_bench.sh CASE.EST [path/to/kirvo] [-- screen options]
#   bench/screen_mpi_bench.sh examples/GRANDE.EST build/kirvo
#   bench/screen_mpi_bench.sh examples/CASE39.EST build/kirvo -- --end 3 --step 0.001
# Without a kirvo path it builds kirvo in build-bench/ (with MPI when Open
# MPI is installed).  As root, mpirun is given --allow-run-as-root.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { sed -n 2,14p "$0"; exit 2; }
CASE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
KIRVO=
if [ $# -ge 1 ] && [ "$1" != "--" ]; then KIRVO=$1; shift; fi
if [ $# -ge 1 ] && [ "$1" = "--" ]; then shift; fi
OPTIONS=${*:-}
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "$KIRVO"
NAME=$(basename "$CASE" .EST)
command -v mpirun >/dev/null || { echo "mpirun is not on PATH" >&2; exit 1; }
MPIRUN="mpirun --oversubscribe"
[ "$(id -u)" -ne 0 ] || MPIRUN="$MPIRUN --allow-run-as-root"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$CASE" "$WORK/"
cd "$WORK"

now() { date +%s.%N; }
# best LABEL PREFIX JOBS: best wall time in seconds of three runs of
# PREFIX kirvo screen NAME --jobs JOBS; its outputs kept under LABEL.
best() {
  b=
  for run in 1 2 3; do
    s=$(now)
    # shellcheck disable=SC2086
    $2 "$KIRVO" screen "$NAME" --jobs "$3" $OPTIONS > "out.$1" 2>/dev/null || {
      echo "kirvo screen failed: $1" >&2; exit 1; }
    e=$(now)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  cat "${NAME}_screen.csv" "${NAME}_screen.html" >> "out.$1"
  echo "$b"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"
T1=$(best t1 "" 1)
COUNT=$(awk 'END { print NR - 1 }' "${NAME}_screen.csv")
TRIALS=$(awk -F, 'NR > 1 { s += $17 } END { print s }' "${NAME}_screen.csv")
T12=$(best t12 "" 12)
TMPI=$(best mpi "$MPIRUN -np 4" 3)
T15=$(best t15 "" 15)
# The start and end of a job of 4 processes that join it and do nothing
# else (kirvo screen --help), best of three.
TSTART=
for run in 1 2 3; do
  s=$(now)
  $MPIRUN -np 4 "$KIRVO" screen --help > /dev/null
  e=$(now)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
  if [ -z "$TSTART" ] || awk -v t="$t" -v b="$TSTART" 'BEGIN { exit !(t < b) }'; then TSTART=$t; fi
done
echo "case $NAME: $COUNT contingencies, $TRIALS trial runs, options: ${OPTIONS:-the case's own}"
line() {  # LABEL SECONDS CORES
  awk -v l="$1" -v t="$2" -v c="$3" -v t1="$T1" -v n="$COUNT" 'BEGIN {
    printf "  %-26s %8.3f s  speedup %5.2f  efficiency %4.2f  %7.2f contingencies per core-second\n",
           l, t, t1 / t, t1 / t / c, n / (t * c) }'
}
line "1 thread" "$T1" 1
line "12 threads, 1 process" "$T12" 12
line "4 processes x 3 threads" "$TMPI" 12
line "15 threads, 1 process" "$T15" 15
awk -v m="$TMPI" -v t="$T12" -v s="$TSTART" 'BEGIN {
  printf "  4x3 against 12 threads: %+.1f %% (a job of 4 processes starts and ends in %.3f s)\n",
         100 * (m - t) / t, s }'
for label in t12 mpi t15; do
  cmp -s out.t1 "out.$label" || { echo "  the outputs of $label differ from 1 thread" >&2; exit 1; }
done
echo "  the outputs of every run are identical"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
