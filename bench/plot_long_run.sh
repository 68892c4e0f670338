#!/bin/sh
# The plot and export commands on the longest run: examples/MAXIMO.EST
# (270 009 samples of 10 machines in each of the five result files).
#
# It reports, for `kirvo plot MAXIMO` and `kirvo export MAXIMO` (CSV and
# JSON), the wall time and peak memory (/usr/bin/time -v) and the sizes of
# what they write; with chromium on PATH, the time headless Chromium takes
# to load the page and take a screenshot of it.
#
# Usage: bench/plot_long_run.sh [path/to/kirvo]
# Without an argument it builds kirvo in build-bench/ (Release, no tests).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/bench_kirvo.sh"
bench_kirvo "${1:-}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$ROOT/examples/MAXIMO.EST" "$WORK/"
cd "$WORK"
"$KIRVO" MAXIMO >/dev/null

measure() {
  label=$1
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$WORK/time.txt"
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
  echo "$label: $wall wall, $((rss / 1024)) MB peak"
}

measure "kirvo plot MAXIMO" "$KIRVO" plot MAXIMO
ls -l MAXIMO.html MAXIMO_*.svg | awk '{ printf "  %-16s %10d bytes\n", $9, $5 }'
measure "kirvo export MAXIMO (csv)" "$KIRVO" export MAXIMO -o MAXIMO.csv
measure "kirvo export MAXIMO (json)" "$KIRVO" export MAXIMO --format json -o MAXIMO.json
ls -l MAXIMO.csv MAXIMO.json | awk '{ printf "  %-16s %10d bytes\n", $9, $5 }'

if command -v chromium >/dev/null; then
  sandbox=""
  [ "$(id -u)" = 0 ] && sandbox=--no-sandbox
  start=$(date +%s.%N)
  timeout 120 chromium --headless --disable-gpu $sandbox --no-first-run \
    --user-data-dir="$WORK/profile" --window-size=1000,3000 \
    --screenshot="$WORK/page.png" "file://$WORK/MAXIMO.html" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "chromium, load and screenshot of MAXIMO.html: $(echo "$end - $start" | bc) s"
fi
