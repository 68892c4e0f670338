#!/bin/sh
# Runs the Python package's tests with pytest: the package as built in
# PACKAGE_DIR (its compiled module beside its Python files), the program
# KIRVO for the tests that compare with its files.  Without pytest, numpy or
# pandas, or without the module (not built: no pybind11), says which one is
# missing and exits 77 (a skipped test); a module that is built but does not
# import fails like any test.
#   tools/with_pytest.sh PYTHON PACKAGE_DIR KIRVO -- PYTEST_ARGUMENTS...
python="$1"
package_dir="$2"
kirvo="$3"
shift 3
[ "${1:-}" = "--" ] && shift
if [ -z "$python" ] || [ ! -x "$python" ]; then
  echo "no python3 with numpy (install python3-numpy): test skipped" >&2
  exit 77
fi
for module in pytest numpy pandas; do
  if ! "$python" -c "import $module" 2>/dev/null; then
    echo "$python has no $module (tools/install-deps.sh python installs it): test skipped" >&2
    exit 77
  fi
done
if ! ls "$package_dir"/kirvo/_kirvo*.so >/dev/null 2>&1; then
  echo "the module kirvo._kirvo is not built in $package_dir (needs pybind11-dev): test skipped" >&2
  exit 77
fi
PYTHONPATH="$package_dir${PYTHONPATH:+:$PYTHONPATH}" KIRVO_BINARY="$kirvo" \
  exec "$python" -m pytest "$@"
