#!/bin/sh
# Screening over threads and MPI processes: `kirvo screen` on every
# contingency of a case with 1 thread, 12 threads in one process, 4 MPI
# processes of 3 threads each and 15 threads in one process; the wall time
# of each (best of three), the speedup and parallel efficiency against one
# thread, the contingencies per core-second, the time a job of 4 processes
# takes to start and end, the machine's load before and after, and a
# check that every run wrote the same bytes.
#
# Usage: bench/screen_mpi_bench.sh [--runs R] CASE.EST [path/to/kirvo] [-- screen options]
#        bench/screen_mpi_bench.sh [--runs R] --network NET.m [--count N] [path/to/kirvo]
#                                  [-- screen options]
#   bench/screen_mpi_bench.sh examples/GRANDE.EST build/kirvo
#   bench/screen_mpi_bench.sh examples/CASE39.EST build/kirvo -- --end 3 --step 0.001
#   bench/screen_mpi_bench.sh --network ../shared/data/matpower/case_ACTIVSg2000.m --count 200
# A network (MATPOWER) is screened on the sparse engine, by default with
# --machines typical --fault-time 0.1 --end 3 --step 0.001 --threshold 180
# (screen options replace these), on a list of N bus-branch pairs (200 by
# default): every K-th in-service branch of the file, the fault at each of
# its two ends cleared by opening that circuit alone; screen options that
# give the contingencies (--list, --contab, --bus, --all, --no-open) take
# the list's place.  Each wall time is the best of R runs (3 by default).
# Without a kirvo path it builds kirvo in build-bench/ (with MPI when Open
# MPI is installed).  As root, mpirun is given --allow-run-as-root.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n 2,27p "$0"; exit 2; }
RUNS=3
NETWORK=
LIST_COUNT=200
while [ $# -ge 2 ]; do
  case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --network) NETWORK=$2; shift 2 ;;
    --count) LIST_COUNT=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -n "$NETWORK" ]; then
  [ -f "$NETWORK" ] || { echo "no network file $NETWORK" >&2; exit 2; }
  CASE=$(cd "$(dirname "$NETWORK")" && pwd)/$(basename "$NETWORK")
else
  [ $# -ge 1 ] || usage
  CASE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  shift
fi
KIRVO=
if [ $# -ge 1 ] && [ "$1" != "--" ]; then KIRVO=$1; shift; fi
if [ $# -ge 1 ] && [ "$1" = "--" ]; then shift; fi
OPTIONS=${*:-}
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "$KIRVO"
command -v mpirun >/dev/null || { echo "mpirun is not on PATH" >&2; exit 1; }
MPIRUN="mpirun --oversubscribe"
[ "$(id -u)" -ne 0 ] || MPIRUN="$MPIRUN --allow-run-as-root"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
if [ -n "$NETWORK" ]; then
  NAME=$(basename "$CASE" .m)
  SCREENED=$CASE
  OPTIONS=${OPTIONS:-"--machines typical --fault-time 0.1 --end 3 --step 0.001 --threshold 180"}
  case " $OPTIONS " in
    *" --list"*|*" --contab"*|*" --bus"*|*" --all"*|*" --no-open"*) ;;
    *)
      # The in-service branches of mpc.branch (from, to, circuit among the
      # branches between the two buses), then every K-th of them, both ends.
      awk '/^mpc\.branch *=/ { r = 1; next } /\]/ { r = 0 }
           r && NF > 10 { gsub(";", ""); k = ($1 < $2) ? $1 " " $2 : $2 " " $1
                          c = ++circuits[k]; if ($11 > 0) print $1, $2, c }' "$CASE" > branches
      awk -v n="$LIST_COUNT" 'NR == FNR { total++; next }
           FNR == 1 { every = int(2 * total / n); if (every < 1) every = 1 }
           (FNR - 1) % every == 0 && listed < n {
             print $1, $1 "-" $2 ":" $3; if (++listed < n) { print $2, $2 "-" $1 ":" $3; listed++ } }' \
          branches branches > list.txt
      OPTIONS="$OPTIONS --list $WORK/list.txt"
      ;;
  esac
else
  NAME=$(basename "$CASE" .EST)
  cp "$CASE" "$WORK/"
  SCREENED=$NAME
fi

now() { date +%s.%N; }
# best LABEL PREFIX JOBS: best wall time in seconds of RUNS runs of
# PREFIX kirvo screen NAME --jobs JOBS; its outputs kept under LABEL.
best() {
  b=
  for run in $(seq "$RUNS"); do
    s=$(now)
    # shellcheck disable=SC2086
    $2 "$KIRVO" screen "$SCREENED" --jobs "$3" $OPTIONS > "out.$1" 2>"err.$1" || {
      echo "kirvo screen failed: $1" >&2; cat "err.$1" >&2; exit 1; }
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
  $MPIRUN -np 4 "$KIRVO" screen "$SCREENED" --help > /dev/null
  e=$(now)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
  if [ -z "$TSTART" ] || awk -v t="$t" -v b="$TSTART" 'BEGIN { exit !(t < b) }'; then TSTART=$t; fi
done
echo "case $NAME: $COUNT contingencies, $TRIALS trial runs, options: ${OPTIONS:-those of the case}"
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
