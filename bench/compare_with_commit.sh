#!/bin/sh
# Side-by-side whole-run comparison of a given commit (today's reference,
# c6bdf46 unless BASE is set) and the working tree, each built in its own
# folder, run alternately, medians of RUNS runs (at least 5; 9 unless set,
# since the raw-write floor itself moves by a factor of two between rounds
# as the disk takes in what the reference's and its own closes force out):
#
#   MAXIMO    the maximum case, every step to the report and the five result
#             files (about 273 MB); compared with the raw-write floor: the
#             same bytes of the same six files written again in 1 MiB writes,
#             each file emptied first (raw_write_baseline.cpp);
#   MAXIMO9   the same case with both intervals 9999: the integration alone
#             (made here from MAXIMO.EST);
#   NUEVEBAR  the 9-bus, 3-machine system: a short run, dominated by start-up;
#   peak memory of MAXIMO (/usr/bin/time -v);
#   heap allocations of MAXIMO and of MAXIMOC (every event time divided by
#             ten), preloaded counter (whole_run_bench_alloc.cpp), with a
#             dynamically linked build of the working tree: equal counts mean
#             nothing is allocated per step.
#
# Before timing, every output of the two builds is compared byte for byte.
#
# Usage: bench/compare_with_commit.sh        (env: BASE, RUNS, JOBS, WORK)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BASE=${BASE:-c6bdf46}
RUNS=${RUNS:-9}
JOBS=${JOBS:-4}
[ "$RUNS" -ge 5 ] || { echo "RUNS must be at least 5" >&2; exit 2; }
WORK=${WORK:-$(mktemp -d /tmp/kirvo-compare.XXXXXX)}
mkdir -p "$WORK"
echo "work folder $WORK; reference $BASE ($(git -C "$ROOT" rev-parse --short "$BASE")); working tree $(git -C "$ROOT" rev-parse --short HEAD)$(git -C "$ROOT" diff --quiet HEAD -- src CMakeLists.txt || echo '+changes')"

# --- builds -------------------------------------------------------------
rm -rf "$WORK/base-src"
mkdir -p "$WORK/base-src"
git -C "$ROOT" archive "$BASE" | tar -x -C "$WORK/base-src"
build() {  # source folder, build folder, extra cmake options
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=OFF $3 >/dev/null
  cmake --build "$2" -j"$JOBS" --target kirvo >/dev/null
}
build "$WORK/base-src" "$WORK/build-base" ""
build "$ROOT" "$WORK/build-new" ""
build "$ROOT" "$WORK/build-new-dynamic" "-DKIRVO_STATIC=OFF"
g++ -O2 -std=c++20 -o "$WORK/raw_write_baseline" "$ROOT/bench/raw_write_baseline.cpp"
g++ -O2 -std=c++20 -o "$WORK/timed_run" "$ROOT/bench/timed_run.cpp"
g++ -O2 -std=c++20 -shared -fPIC -o "$WORK/alloc.so" "$ROOT/bench/whole_run_bench_alloc.cpp"

# --- cases: one folder per build, so that each run meets its own last outputs
for who in base new raw alloc; do
  mkdir -p "$WORK/run-$who"
  cp "$ROOT/examples/MAXIMO.EST" "$ROOT/examples/NUEVEBAR.EST" "$WORK/run-$who/"
  # MAXIMO9: both intervals of every event record 9999 (columns 17-24, 25-32).
  awk 'found && length($0) >= 32 { $0 = substr($0, 1, 16) "    9999    9999" substr($0, 33) }
       /^ TINICIO/ { found = 1 } { print }' "$ROOT/examples/MAXIMO.EST" > "$WORK/run-$who/MAXIMO9.EST"
  # MAXIMOC: every event time divided by ten (about 3000 steps a period).
  awk 'found { t = substr($0, 1, 8) + 0; $0 = sprintf("%8.4f", t / 10) substr($0, 9) }
       /^ TINICIO/ { found = 1 } { print }' "$ROOT/examples/MAXIMO.EST" > "$WORK/run-$who/MAXIMOC.EST"
  for c in MAXIMO MAXIMO9 MAXIMOC NUEVEBAR; do printf '%s\n\n' "$c" > "$WORK/run-$who/$c.in"; done
done
OUT_NAMES=".SAL _d.ADF _w.ADF _a.ADF _E.ADF _P.ADF"
KIRVO_base=$WORK/build-base/kirvo
KIRVO_new=$WORK/build-new/kirvo

once() {  # who, case -> seconds on stdout
  set -- $(cd "$WORK/run-$1" && "$WORK/timed_run" "$2.in" "$(eval echo \$KIRVO_$1)")
  [ "$2" = 0 ] || { echo "run failed with status $2" >&2; exit 1; }
  echo "$1"
}
raw_once() {
  files=""
  for n in $OUT_NAMES; do files="$files $WORK/run-new/MAXIMO$n"; done
  "$WORK/raw_write_baseline" "$WORK/run-raw" $files
}

# --- same bytes first (this also leaves last run's outputs in every folder)
for c in MAXIMO MAXIMO9 NUEVEBAR; do
  once base $c >/dev/null
  once new $c >/dev/null
  for n in $OUT_NAMES; do
    cmp "$WORK/run-base/$c$n" "$WORK/run-new/$c$n" || { echo "outputs differ: $c$n" >&2; exit 1; }
  done
  cmp "$WORK/run-base/KIRVOPAX.DBG" "$WORK/run-new/KIRVOPAX.DBG" || { echo "trace differs: $c" >&2; exit 1; }
done
raw_once >/dev/null

# --- alternate runs
: > "$WORK/times"
i=0
while [ $i -lt "$RUNS" ]; do
  i=$((i + 1))
  echo "MAXIMO base $(once base MAXIMO)" >> "$WORK/times"
  echo "MAXIMO new $(once new MAXIMO)" >> "$WORK/times"
  echo "MAXIMO raw $(raw_once)" >> "$WORK/times"
  echo "MAXIMO9 base $(once base MAXIMO9)" >> "$WORK/times"
  echo "MAXIMO9 new $(once new MAXIMO9)" >> "$WORK/times"
  j=0
  while [ $j -lt 5 ]; do  # the short case five times a round
    j=$((j + 1))
    echo "NUEVEBAR base $(once base NUEVEBAR)" >> "$WORK/times"
    echo "NUEVEBAR new $(once new NUEVEBAR)" >> "$WORK/times"
  done
done
median() { awk -v c="$1" -v w="$2" '$1 == c && $2 == w { print $3 }' "$WORK/times" | sort -g |
           awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mb=$(median MAXIMO base); mn=$(median MAXIMO new); mr=$(median MAXIMO raw)
ib=$(median MAXIMO9 base); in=$(median MAXIMO9 new)
nb=$(median NUEVEBAR base); nn=$(median NUEVEBAR new)
echo "medians of $RUNS rounds (NUEVEBAR: $((RUNS * 5)) runs), seconds:"
awk -v mb="$mb" -v mn="$mn" -v mr="$mr" -v ib="$ib" -v in_="$in" -v nb="$nb" -v nn="$nn" 'BEGIN {
  printf "  MAXIMO    reference %.4f  new %.4f  raw writes %.4f\n", mb, mn, mr
  printf "            new / raw writes   %.2f   (target <= 1.3; reference / raw %.2f)\n", mn / mr, mb / mr
  printf "            reference / new    %.2f\n", mb / mn
  printf "  MAXIMO9   reference %.4f  new %.4f  reference / new %.2f   (target >= 1.6)\n", ib, in_, ib / in_
  printf "  NUEVEBAR  reference %.4f  new %.4f  reference / new %.2f   (target >= 1.3)\n", nb, nn, nb / nn
}'

# --- peak memory
peak() {
  (cd "$WORK/run-$1" && /usr/bin/time -v "$(eval echo \$KIRVO_$1)" < MAXIMO.in > /dev/null 2> MAXIMO.time)
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/run-$1/MAXIMO.time"
}
echo "  peak memory of MAXIMO: reference $(peak base) KB, new $(peak new) KB (target <= 32768 KB)"

# --- allocations, short and long
alloc() {
  (cd "$WORK/run-alloc" && LD_PRELOAD="$WORK/alloc.so" "$WORK/build-new-dynamic/kirvo" < "$1.in" > /dev/null 2> "$1.alloc")
  sed -n 's/allocations: //p' "$WORK/run-alloc/$1.alloc"
}
long=$(alloc MAXIMO); short=$(alloc MAXIMOC)
if [ "$long" = "$short" ]; then verdict="flat"; else verdict="NOT FLAT"; fi
echo "  heap allocations (dynamic build): MAXIMO $long, MAXIMOC $short: $verdict"
