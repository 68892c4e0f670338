#!/bin/sh
# Whole-run benchmark of kirvo on the first maximum-size case (examples/MAXIMO.EST:
# 10 machines, 10 buses, 20 links, 9 periods of 30001 steps, report and file
# intervals 1; bench/study_size_bench.sh runs the larger ones), run as a user would: interactively, with the case name and
# the Enter of the pause piped into standard input.
#
# It reports:
#   - the wall time and peak memory of the whole process (/usr/bin/time -v);
#   - the limit: the same output bytes written by a plain buffered writer
#     (whole_run_bench_writer.cpp), and the ratio of the two (target <= 3);
#   - the heap allocations of MAXIMO and of the same case with every period
#     ten times shorter (whole_run_bench_alloc.cpp): equal counts mean that
#     nothing is allocated per step or per written row;
#   - the integrator alone: examples/MAXIMO9.EST, the same case with both
#     intervals 9999, in integration steps per second.
#
# Usage: bench/whole_run_bench.sh [path/to/kirvo]
# Without an argument it builds kirvo in build-bench/ (Release, no tests,
# linked dynamically so that the allocation counter can be preloaded).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "${1:-}" -DKIRVO_STATIC=OFF

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
g++ -O2 -std=c++20 -o "$WORK/writer" "$ROOT/bench/whole_run_bench_writer.cpp"
g++ -O2 -std=c++20 -shared -fPIC -o "$WORK/alloc.so" "$ROOT/bench/whole_run_bench_alloc.cpp"
cp "$ROOT/examples/MAXIMO.EST" "$ROOT/examples/MAXIMO9.EST" "$WORK/"
# MAXIMOC: MAXIMO with every event time divided by ten (about 3000 steps a period).
awk 'found { t = substr($0, 1, 8) + 0; $0 = sprintf("%8.4f", t / 10) substr($0, 9) }
     /^ TINICIO/ { found = 1 } { print }' "$WORK/MAXIMO.EST" > "$WORK/MAXIMOC.EST"
cd "$WORK"

# The integration steps of the last run: the sum of its MAXIT trace lines.
steps() { awk '/MAXIT/ { s += $NF } END { print s }' KIRVOPAX.DBG; }

# Wall seconds and peak resident kilobytes of one interactive run.
run() {
  printf '%s\n\n' "$1" | /usr/bin/time -v "$KIRVO" > "$1.console" 2> "$1.time"
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1.time" |
         awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$1.time")
}

run MAXIMO
long_steps=$(steps)
OUTPUTS="MAXIMO.SAL MAXIMO_d.ADF MAXIMO_w.ADF MAXIMO_a.ADF MAXIMO_E.ADF MAXIMO_P.ADF KIRVOPAX.DBG"
set -- $(./writer $OUTPUTS)
plain=$1
bytes=$2
echo "whole run, MAXIMO ($long_steps steps, every step to the report and the five files):"
echo "  kirvo         $wall s, peak memory $rss KB, $bytes bytes written"
echo "  plain writer  $plain s for the same bytes"
awk -v a="$wall" -v b="$plain" 'BEGIN { printf "  ratio         %.2f (target <= 3)\n", a / b }'

printf 'MAXIMO\n\n' | LD_PRELOAD="$WORK/alloc.so" "$KIRVO" > /dev/null 2> long.alloc
printf 'MAXIMOC\n\n' | LD_PRELOAD="$WORK/alloc.so" "$KIRVO" > /dev/null 2> short.alloc
short_steps=$(steps)
echo "heap allocations: MAXIMO ($long_steps steps) $(sed -n 's/allocations: //p' long.alloc)," \
     "MAXIMOC ($short_steps steps) $(sed -n 's/allocations: //p' short.alloc)"

run MAXIMO9
awk -v w="$wall" -v n="$(steps)" \
  'BEGIN { printf "integrator alone, MAXIMO9 (intervals 9999): %s s, %d steps, %.0f steps/s\n", w, n, n / w }'
echo "  peak memory $rss KB"
