#!/usr/bin/env bash
# Formatter throughput against gfortran on the result-file and report rows.
#
#   bench/run_format_bench.sh [LINES] [BUILD_DIR]
#
# Builds format_bench (Release, -DKIRVO_BENCH=ON) in BUILD_DIR (default
# build-bench), generates and compiles the same writes in Fortran (-O2),
# runs both on LINES lines of each kind (default 200000), checks that the
# files agree (after dropping our CR), and prints lines per second and the
# ratio.
set -euo pipefail
lines=${1:-200000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-bench}
command -v gfortran > /dev/null || { echo "gfortran is not on PATH" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIRVO_BENCH=ON > /dev/null
cmake --build "$build" -j2 --target format_bench > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours" "$work/fortran"
cat > "$work/bench.f90" <<'FORTRAN'
program bench
  implicit none
  integer(8) :: k, lines, start, finish, rate
  integer :: j
  real(8) :: v(0:50)
  character(len=32) :: arg
  call get_command_argument(1, arg)
  read(arg, *) lines
  open(20, file='result.txt', status='replace', round='compatible')
  call system_clock(start, rate)
  do k = 0, lines - 1
    v(0) = dble(mod(k, 10000_8)) * 0.001d0
    do j = 1, 10
      v(j) = dble(mod(k * 37 + j * 101, 20001_8) - 10000) * 0.0173d0
    end do
    write(20, '(2X,F6.3,*(2X,F9.3))') (v(j), j = 0, 10)
  end do
  close(20)
  call system_clock(finish)
  print '(A,F0.0)', 'result ', dble(lines) / (dble(finish - start) / dble(rate))
  open(21, file='report.txt', status='replace', round='compatible')
  call system_clock(start, rate)
  do k = 0, lines - 1
    v(0) = dble(mod(k, 10000_8)) * 0.001d0
    do j = 1, 50
      v(j) = dble(mod(k * 37 + j * 101, 20001_8) - 10000) * 0.00917d0
    end do
    write(21, '(2X,F6.3,50(F8.3))') (v(j), j = 0, 50)
  end do
  close(21)
  call system_clock(finish)
  print '(A,F0.0)', 'report ', dble(lines) / (dble(finish - start) / dble(rate))
end program bench
FORTRAN
gfortran -O2 "$work/bench.f90" -o "$work/bench"

ours=$("$build/bench/format_bench" "$lines" "$work/ours")
theirs=$(cd "$work/fortran" && "$work/bench" "$lines")

for f in result report; do
  if ! tr -d '\r' < "$work/ours/$f.txt" | cmp -s - "$work/fortran/$f.txt"; then
    echo "the $f files differ" >&2
    exit 1
  fi
done

awk -v ours="$ours" -v theirs="$theirs" 'BEGIN {
  split(ours, o, "\n"); split(theirs, t, "\n")
  printf "%-8s %14s %14s %8s\n", "line", "kirvo/s", "gfortran/s", "ratio"
  for (i = 1; i <= 2; i++) {
    split(o[i], a, " "); split(t[i], b, " ")
    printf "%-8s %14.0f %14.0f %8.1f\n", a[1], a[2], b[2], a[2] / b[2]
  }
}'
