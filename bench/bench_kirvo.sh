# Sourced by the benchmark scripts (ROOT set to the project's root):
# bench_kirvo GIVEN [CMAKE OPTION...] sets KIRVO to the program to time, as an
# absolute path: GIVEN when it is not empty, otherwise kirvo built in
# build-bench/ (Release, without the tests) with the options given.
bench_kirvo() {
  KIRVO=$1
  shift
  if [ -z "$KIRVO" ]; then
    cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=OFF "$@" >/dev/null
    cmake --build "$ROOT/build-bench" -j"$(nproc)" --target kirvo >/dev/null
    KIRVO=$ROOT/build-bench/kirvo
  fi
  KIRVO=$(cd "$(dirname "$KIRVO")" && pwd)/$(basename "$KIRVO")
}
