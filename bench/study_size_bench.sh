#!/bin/sh
# Whole runs of studies of growing size, with the time per integration step:
#
#   CASE9    3 machines,  9 buses (12 nodes),   9 links   (examples/matpower/case9.m)
#   CASE39  10 machines, 39 buses (49 nodes),  46 links   (examples/matpower/case39.m)
#   GRANDE  19 machines, 80 buses (99 nodes), 200 links   (examples/GRANDE.EST, the maxima)
#
# The two MATPOWER cases are imported by `kirvo import` with a fault, its
# clearing and a line opening; GRANDE keeps its own events.  Every case runs
# 3 s in steps of 0.1 ms (about 30000 steps), the result files written every
# step and the report every 100 steps, in batch mode.  The per-step cost of
# the integration grows with NG^2 (each step forms Ykron E for NG machines);
# the last column divides the time per step by NG^2 to show it does not grow
# faster.  The cases ending in I are the same runs with both intervals 9999:
# the integration without the result rows.
#
# Usage: bench/study_size_bench.sh [path/to/kirvo]
# Without an argument it builds kirvo in build-bench/ (Release, no tests).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
KIRVO=${1:-}
if [ -z "$KIRVO" ]; then
  cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=OFF >/dev/null
  cmake --build "$ROOT/build-bench" -j2 --target kirvo >/dev/null
  KIRVO=$ROOT/build-bench/kirvo
fi
KIRVO=$(cd "$(dirname "$KIRVO")" && pwd)/$(basename "$KIRVO")

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
MP=$ROOT/examples/matpower
"$KIRVO" import "$MP/case9.m" --machines "$MP/case9_machines.csv" --fault 8 --clear 0.183 \
  --open 8-9 --end 3 --step 0.0001 -o CASE9 >/dev/null
"$KIRVO" import "$MP/case39.m" --machines "$MP/case39_machines.csv" --fault 16 --clear 0.2 \
  --open 16-17 --end 3 --step 0.0001 -o CASE39 >/dev/null
# GRANDE with steps of 0.1 ms, the report every 100 steps, ending at 3 s.
awk 'found && substr($0, 33, 2) != "FS" { $0 = substr($0, 1, 8) "  0.0001     100" substr($0, 25) }
     found && substr($0, 33, 2) == "FS" { $0 = "  3.0000" substr($0, 9) }
     /^ TINICIO/ { found = 1 } { print }' "$ROOT/examples/GRANDE.EST" > GRANDE.EST

# The same cases with both intervals 9999: the integration alone.
for name in CASE9 CASE39 GRANDE; do
  awk 'found && substr($0, 33, 2) != "FS" { $0 = substr($0, 1, 16) "    9999    9999" substr($0, 33) }
       /^ TINICIO/ { found = 1 } { print }' "$name.EST" > "${name}I.EST"
done

steps() { awk '/MAXIT/ { s += $NF } END { print s }' KIRVOPAX.DBG; }

printf '%-8s %4s %6s %9s %10s %12s\n' case NG steps "wall s" "us/step" "us/step/NG^2"
for name in CASE9 CASE39 GRANDE CASE9I CASE39I GRANDEI; do
  ng=$(awk 'NR == 4 { print $4 }' "$name.EST")
  # The best of three runs, timed in nanoseconds.
  wall=
  for run in 1 2 3; do
    start=$(date +%s%N)
    "$KIRVO" "$name" > /dev/null
    end=$(date +%s%N)
    wall=$(awk -v a="$start" -v b="$end" -v w="$wall" \
      'BEGIN { t = (b - a) / 1e9; if (w == "" || t < w) w = t; print w }')
  done
  n=$(steps)
  awk -v c="$name" -v g="$ng" -v n="$n" -v w="$wall" \
    'BEGIN { u = w / n * 1e6; printf "%-8s %4d %6d %9.3f %10.2f %12.3f\n", c, g, n, w, u, u / (g * g) }'
done
