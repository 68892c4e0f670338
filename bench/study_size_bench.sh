#!/bin/sh
# Whole runs of studies of growing size, with the time per integration step:
#
#   CASE9    3 machines,  9 buses (12 nodes),   9 links   (examples/matpower/case9.m)
#   CASE39  10 machines, 39 buses (49 nodes),  46 links   (examples/matpower/case39.m)
#   GRANDE  19 machines, 80 buses (99 nodes), 200 links   (examples/GRANDE.EST, the maxima)
#
# The two MATPOWER cases are imported by `kirvo import` with a fault, its
# clearing and a line opening; GRANDE keeps its own events.  Every case runs
# in steps of 0.1 ms, the result files written every step and the report
# every 100 steps, in batch mode.  The runs named ...I are the same with both
# intervals 9999: the integration without the result rows.
#
# Each case runs twice, to 3.2 s (about 32000 steps) and to 0.4 s (about
# 4000 steps), the best of five runs each; the time per step is the
# difference of the two times over the difference of their step counts, so
# that what a run costs once (reading the case, the reports of the matrices,
# the Kron reductions) drops out.  The per-step cost of the integration
# grows with NG^2 (each step forms Ykron E for NG machines): the column
# us/NG^2 divides the time per step by NG^2, and the last column gives the
# exponent p of the growth from the case above (time per step ~ NG^p),
# which stays at or below 2.
#
# Usage: bench/study_size_bench.sh [path/to/kirvo]
# Without an argument it builds kirvo in build-bench/ (Release, no tests).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "${1:-}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
MP=$ROOT/examples/matpower

# NAME_L (to 3.2 s) and NAME_S (to 0.4 s) of each case.
for end in 3.2 0.4; do
  suffix=$([ "$end" = 3.2 ] && echo L || echo S)
  "$KIRVO" import "$MP/case9.m" --machines "$MP/case9_machines.csv" --fault 8 --clear 0.183 \
    --open 8-9 --end "$end" --step 0.0001 -o "CASE9_$suffix" >/dev/null
  "$KIRVO" import "$MP/case39.m" --machines "$MP/case39_machines.csv" --fault 16 --clear 0.2 \
    --open 16-17 --end "$end" --step 0.0001 -o "CASE39_$suffix" >/dev/null
  # GRANDE: steps of 0.1 ms, the report every 100 steps, the files every step.
  awk -v end="$end" '
    found && substr($0, 33, 2) != "FS" { $0 = substr($0, 1, 8) "  0.0001     100       1" substr($0, 33) }
    found && substr($0, 33, 2) == "FS" { $0 = sprintf("%8.4f", end) substr($0, 9) }
    /^ TINICIO/ { found = 1 } { print }' "$ROOT/examples/GRANDE.EST" > "GRANDE_$suffix.EST"
done

# The same cases with both intervals 9999: the integration alone.
for name in CASE9 CASE39 GRANDE; do
  for suffix in L S; do
    awk 'found && substr($0, 33, 2) != "FS" { $0 = substr($0, 1, 16) "    9999    9999" substr($0, 33) }
         /^ TINICIO/ { found = 1 } { print }' "${name}_$suffix.EST" > "${name}I_$suffix.EST"
  done
done

steps() { awk '/MAXIT/ { s += $NF } END { print s }' KIRVOPAX.DBG; }

# The best wall time of five runs of case $1, in seconds; its steps in $n.
best() {
  w=
  for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$KIRVO" "$1" > /dev/null
    end=$(date +%s%N)
    w=$(awk -v a="$start" -v b="$end" -v w="$w" \
      'BEGIN { t = (b - a) / 1e9; if (w == "" || t < w) w = t; print w }')
  done
  n=$(steps)
}

printf '%-8s %4s %4s %6s %9s %9s %9s %9s\n' case NG NT steps "wall s" "us/step" "us/NG^2" "growth p"
for name in CASE9 CASE39 GRANDE CASE9I CASE39I GRANDEI; do
  ng=$(awk 'NR == 4 { print $4 }' "${name}_L.EST")
  nt=$(awk 'NR == 4 { print $1 + $4 }' "${name}_L.EST")
  best "${name}_L"
  long_wall=$w long_steps=$n
  best "${name}_S"
  case $name in CASE9|CASE9I) previous= ;; esac
  line=$(awk -v c="$name" -v g="$ng" -v t="$nt" -v n="$long_steps" -v w="$long_wall" \
      -v m="$n" -v v="$w" -v p="$previous" '
    BEGIN {
      u = (w - v) / (n - m) * 1e6
      printf "%-8s %4d %4d %6d %9.3f %9.3f %9.4f", c, g, t, n, w, u, u / (g * g)
      if (p != "") { split(p, q, " "); printf " %9.2f", log(u / q[2]) / log(g / q[1]) }
      else printf " %9s", "-"
      printf "\n"
    }')
  echo "$line"
  previous="$ng $(echo "$line" | awk '{ print $6 }')"
done
