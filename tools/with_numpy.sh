#!/bin/sh
# Runs the first of the given interpreters that imports numpy (or, with
# --module=NAME first, that module) with the arguments after "--"; without
# one, says so and exits 77 (a skipped test).
#   tools/with_numpy.sh [--module=NAME] PYTHON... -- ARGUMENTS...
module=numpy
package=python3-numpy
case "${1:-}" in
  --module=*)
    module=${1#--module=}
    package=python3-$module
    shift
    ;;
esac
candidates=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  candidates="$candidates $1"
  shift
done
[ "${1:-}" = "--" ] && shift
for python in $candidates; do
  if [ -x "$python" ] && "$python" -c "import $module" 2>/dev/null; then
    exec "$python" "$@"
  fi
done
echo "no python3 with $module among:$candidates (install $package): test skipped" >&2
exit 77
