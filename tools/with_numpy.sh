#!/bin/sh
# Runs the first of the given interpreters that imports numpy with the
# arguments after "--"; without one, says so and exits 77 (a skipped test).
#   tools/with_numpy.sh PYTHON... -- ARGUMENTS...
candidates=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  candidates="$candidates $1"
  shift
done
[ "${1:-}" = "--" ] && shift
for python in $candidates; do
  if [ -x "$python" ] && "$python" -c "import numpy" 2>/dev/null; then
    exec "$python" "$@"
  fi
done
echo "no python3 with numpy among:$candidates (install python3-numpy): test skipped" >&2
exit 77
