#!/bin/sh
# The sparse engine over networks of growing size, side by side with the
# exact engine on CASE39, in one run:
#
#   case118, case300, case_ACTIVSg2000, case2869pegase, case9241pegase and
#   case_ACTIVSg10k (/work/shared/data/matpower or $KIRVO_MATPOWER), typical
#   machines, a solid fault at the first end of the first branch whose
#   opening splits nothing, cleared after 50 ms by opening it, 10 s
#   simulated, one thread (bench/sparse_scale_bench.cpp);
#
# Columns: buses, machines; read (the file into the engine's network) and
# whole (read + load flow + set-up + 10000 steps of 1 ms) in seconds; the
# time per step in microseconds, from the difference of a 10 s and a 2 s
# run (so the set-up drops out); the peak resident memory of the 10 s run
# with the samples handed to a sink that keeps nothing.  Each figure is the
# best of three runs.  Then the growth exponent p of the time per step
# against the bus count (least squares of log t on log n), ACTIVSg10k at a
# half-cycle step (1/120 s) and with every sample kept in memory, and
# CASE39 on both engines at 0.1 ms (at 1 ms the exact engine's whole run
# is a few milliseconds, below the noise of the difference): the exact
# engine's batch run of CASE39.EST imported to 3.2 s (its longest period
# holds 32767 steps; reading, reports and result files included; its time
# per step from a 3.2 s and a 0.8 s run) beside the sparse engine on
# case39.m.
#
# Usage: bench/sparse_scale_bench.sh [BUILD_DIR]
# Without an argument it builds in build-bench/ (Release, no tests, the
# benchmarks on), with at most 4 jobs.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
if [ $# -eq 0 ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=OFF -DKIRVO_BENCH=ON >/dev/null
  cmake --build "$BUILD" -j4 --target kirvo sparse_scale_bench >/dev/null
fi
BUILD=$(cd "$BUILD" && pwd)
BENCH=$BUILD/bench/sparse_scale_bench
KIRVO=$BUILD/kirvo
DATA=${KIRVO_MATPOWER:-/work/shared/data/matpower}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# best CASE END STEP [--keep]: the run's line with the smallest run time.
best() {
  for i in 1 2 3; do "$BENCH" "$@"; done | sort -k5,5g | head -1
}

# The PEGASE cases leave some reactive limits unbounded (Inf), which the
# MATPOWER reader refuses: their copies here bound them at 9999 MVAr, which
# changes no step's cost.
for name in case2869pegase case9241pegase; do
  sed 's/-Inf/-9999/g; s/Inf/9999/g' "$DATA/$name.m" > "$WORK/$name.m"
done
path() {
  case $1 in *pegase) echo "$WORK/$1.m" ;; *) echo "$DATA/$1.m" ;; esac
}

printf '%-18s %6s %5s %8s %8s %10s %8s\n' caso barras maqs lectura_s total_s us_paso pico_MB
for name in case118 case300 case_ACTIVSg2000 case2869pegase case9241pegase case_ACTIVSg10k; do
  long=$(best "$(path $name)" 10 0.001)
  short=$(best "$(path $name)" 2 0.001)
  echo "$name $long $short" | awk '{
    per_step = ($6 - $14) / ($4 - $12) * 1e6
    printf "%-18s %6d %5d %8.3f %8.3f %10.2f %8.1f\n", $1, $2, $3, $5, $5 + $6, per_step, $7
  }'
done | tee "$WORK/table"
awk '{ x = log($2); y = log($6); n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
     END { printf "exponente de crecimiento del tiempo por paso con las barras: %.3f\n",
                  (n * sxy - sx * sy) / (n * sxx - sx * sx) }' "$WORK/table"

half=$(best "$DATA/case_ACTIVSg10k.m" 10 0.008333333333333333)
echo "$half" | awk '{ printf "case_ACTIVSg10k a 1/120 s: %d pasos, total %.3f s, pico %.1f MB\n", $3, $4 + $5, $6 }'
kept=$(best "$DATA/case_ACTIVSg10k.m" 10 0.001 --keep)
echo "$kept" | awk '{ printf "case_ACTIVSg10k con las muestras en memoria: total %.3f s, pico %.1f MB\n", $4 + $5, $6 }'

# CASE39 on the exact engine, as a user runs it, and on the sparse one.
cd "$WORK"
MP=$ROOT/examples/matpower
for end in 3.2 0.8; do
  name=$([ "$end" = 3.2 ] && echo C39L || echo C39S)
  "$KIRVO" import "$MP/case39.m" --machines "$MP/case39_machines.csv" --fault 16 --clear 0.15 \
    --open 16-17 --end "$end" --step 0.0001 -o "$name" >/dev/null
done
exact() {
  for i in 1 2 3; do
    start=$(date +%s.%N)
    "$KIRVO" "$1" >/dev/null 2>&1 </dev/null || true
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ print $2 - $1 }'
  done | sort -g | head -1
}
e10=$(exact C39L)
e2=$(exact C39S)
s10=$(best "$DATA/case39.m" 3.2 0.0001)
s2=$(best "$DATA/case39.m" 0.8 0.0001)
echo "$e10 $e2 $s10 $s2" | awk '{
  printf "CASE39 a 0.1 ms, 3.2 s:\n"
  printf "CASE39 motor exacto: total %.3f s, %.2f us por paso\n", $1, ($1 - $2) / 24000 * 1e6
  printf "case39 motor disperso: total %.3f s, %.2f us por paso\n", $6 + $7, ($7 - $15) / ($5 - $13) * 1e6
}'
