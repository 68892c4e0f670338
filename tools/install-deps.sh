#!/usr/bin/env bash
# Installs the Debian packages that one part of the work needs, and only the
# ones that are missing.  Used by the Makefile (make run, make test, make
# bench, make sanitize) and by .ci/run, so the lists below are the only
# place that says what the project depends on.
#
#   tools/install-deps.sh run|test|bench|python|ci
#   tools/install-deps.sh --list run|test|bench|python|ci    (print the packages)
#
#   run      what building and running kirvo needs
#   test     run + what the test suite needs; the optional test tools
#            are tried too (their tests skip without them), Open MPI among
#            them
#   bench    run + Google Benchmark
#   python   run + what the Python package (python/kirvo) needs to build,
#            install and run its tests; test tries them too (its tests
#            skip without them)
#   ci       everything .ci/run uses: test + bench + the fuzzers' clang,
#            with gfortran, python3-jsonschema, python3-scipy and Open MPI
#            required so the differential tests, the JSON schema check, the
#            sparse engine's independent reference and the MPI tests really
#            run
#
# As root it runs `apt-get update` once and installs what is missing, without
# asking and without recommended extras.  As another user it prints the
# exact `sudo apt-get install ...` line to type and stops (status 1) when a
# required package is missing; missing optional ones are only mentioned.
set -euo pipefail

# --- the lists -------------------------------------------------------------
program=(cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev)  # KLU and HDF5 for the sparse engine
tests=(libgtest-dev python3 python3-numpy)  # the load-flow, reference and modes tools' tests
bench=(libbenchmark-dev)
fuzz=(clang libclang-rt-14-dev)       # libFuzzer and the sanitizers' runtime for clang
differential=(gfortran)               # recordio's gfortran differential tests skip without it
render=(chromium)                     # plot's headless rendering tests skip without it
schemas=(python3-jsonschema)          # the JSON documents' schema check skips without it
reference=(python3-scipy)             # the sparse engine's independent reference skips without it
# The Python package: pybind11 and the headers for its compiled module,
# setuptools, wheel and venv for pip, NumPy and pandas for its results, pytest and
# Dask (its executor tests) for tests/python; matplotlib draws the figure of
# examples/python/screen_case39.py, which goes on without it.
python=(pybind11-dev python3-dev python3-setuptools python3-wheel python3-venv python3-numpy python3-pandas
        python3-pytest python3-distributed)
python_extra=(python3-matplotlib)
# Open MPI: kirvo screen over the processes of an MPI job (mpirun); the
# program builds without it, and its MPI tests skip.
mpi=(libopenmpi-dev openmpi-bin)

usage() {
  echo "usage: $0 [--list] run|test|bench|python|ci" >&2
  exit 2
}

list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi
[ $# -eq 1 ] || usage

required=()
optional=()
case "$1" in
  run) required=("${program[@]}") ;;
  test) required=("${program[@]}" "${tests[@]}")
        optional=("${differential[@]}" "${render[@]}" "${schemas[@]}" "${reference[@]}"
                  "${python[@]}" "${python_extra[@]}" "${mpi[@]}") ;;
  bench) required=("${program[@]}" "${bench[@]}") ;;
  python) required=("${program[@]}" "${python[@]}"); optional=("${python_extra[@]}") ;;
  ci) required=("${program[@]}" "${tests[@]}" "${bench[@]}" "${fuzz[@]}" "${differential[@]}"
                "${python[@]}" "${schemas[@]}" "${reference[@]}" "${mpi[@]}")
      optional=("${render[@]}" "${python_extra[@]}") ;;
  *) usage ;;
esac

# A package of two lists is required once, never optional as well.
dedupe() {
  local -A seen=()
  local package
  kept=()
  for package in "$@"; do
    [ -n "${seen[$package]:-}" ] || kept+=("$package")
    seen[$package]=1
  done
}
dedupe "${required[@]}"
required=("${kept[@]}")
dedupe "${required[@]}" "${optional[@]}"
optional=("${kept[@]:${#required[@]}}")

if $list_only; then
  echo "${required[*]}"
  [ ${#optional[@]} -eq 0 ] || echo "optional: ${optional[*]}"
  exit 0
fi

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "== not a Debian system: make sure these (or their equivalents) are installed:" \
       "${required[*]} (optional: ${optional[*]:-none})" >&2
  exit 0
fi

missing=()
for package in "${required[@]}"; do installed "$package" || missing+=("$package"); done
missing_optional=()
for package in "${optional[@]}"; do installed "$package" || missing_optional+=("$package"); done
[ ${#missing[@]} -gt 0 ] || [ ${#missing_optional[@]} -gt 0 ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== missing Debian packages: ${missing[*]}" >&2
    [ ${#missing_optional[@]} -eq 0 ] || \
      echo "   (and, optional, ${missing_optional[*]}: their tests are skipped without them)" >&2
    echo "== install them as root, then run the same command again:" >&2
    line=("${missing[@]}" "${missing_optional[@]}")
    echo "sudo apt-get install ${line[*]}" >&2
    exit 1
  fi
  echo "== optional packages not installed, their tests will be skipped: ${missing_optional[*]}" >&2
  echo "   to have them: sudo apt-get install ${missing_optional[*]}" >&2
  exit 0
fi

# An optional package this system's package lists do not offer at all (not
# every Debian-like system has chromium) is not worth an update each time.
available() {
  local candidate
  candidate="$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p')"
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}
if [ ${#missing[@]} -eq 0 ] && compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
  offered=()
  for package in "${missing_optional[@]}"; do
    if available "$package"; then offered+=("$package")
    else echo "== $package is not offered here: its tests will be skipped" >&2; fi
  done
  missing_optional=("${offered[@]}")
  [ ${#missing_optional[@]} -gt 0 ] || exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt_install() {
  apt-get install -y -qq --no-install-recommends "$@" </dev/null
}
echo "== updating the package lists"
apt-get update -qq </dev/null
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing ${missing[*]}"
  apt_install "${missing[@]}"
fi
for package in "${missing_optional[@]}"; do
  echo "== installing $package (optional)"
  apt_install "$package" || echo "== $package could not be installed: its tests will be skipped" >&2
done
