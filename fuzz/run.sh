#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default: 60 seconds, every target)
# Corpora grow in fuzz/out/<target>/; findings are written to fuzz/out/ as
# crash-* files.  Seeds: the example cases and the test fixtures; for the
# importer, each shipped MATPOWER case, a NUL and its machine table; for the
# network readers, fuzz/network_seeds, each shipped MATPOWER case after an
# 'M', and the PSS/E cases of ../shared/data/psse (where that folder is)
# after an 'R', each with a NUL and its DYR file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(format_fuzzer study_fuzzer case_fuzzer import_fuzzer network_fuzzer)
out="$root/fuzz/out"
mkdir -p "$out/bin"

# The targets are CMake targets (fuzz/CMakeLists.txt) of a clang build of
# the libraries, instrumented throughout.
build="$out/build"
echo "== configuring the fuzz build in $build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKIRVO_FUZZ=ON -DKIRVO_TESTS=OFF >/dev/null

for target in "${targets[@]}"; do
  echo "== building $target"
  cmake --build "$build" -j"${JOBS:-4}" --target "$target" >/dev/null
  cp "$build/fuzz/$target" "$out/bin/$target"
  corpus="$out/$target"
  mkdir -p "$corpus"
  seeds="$out/seeds-$target"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  if [ "$target" = study_fuzzer ] || [ "$target" = case_fuzzer ]; then
    find "$root/examples" "$root/tests" -iname '*.EST' -exec cp {} "$seeds/" \; 2>/dev/null || true
  elif [ "$target" = import_fuzzer ]; then
    # The shipped cases with a machine table (the large ones have none).
    for m in "$root"/examples/matpower/*.m; do
      [ -f "${m%.m}_machines.csv" ] || continue
      { cat "$m"; printf '\0'; cat "${m%.m}_machines.csv"; } > "$seeds/$(basename "$m")"
    done
  elif [ "$target" = network_fuzzer ]; then
    cp "$root"/fuzz/network_seeds/* "$seeds/"
    for m in "$root"/examples/matpower/*.m; do
      { printf 'M'; cat "$m"; } > "$seeds/$(basename "$m")"
    done
    psse="$root/../shared/data/psse"
    for raw in "$psse"/kundur-twoarea.raw "$psse"/IEEE145.raw; do
      [ -f "$raw" ] || continue
      dyr="${raw%.raw}.dyr"
      [ -f "$dyr" ] || dyr="${raw%.raw}_classical.dyr"
      { printf 'R'; cat "$raw"; printf '\0'; cat "$dyr"; } > "$seeds/$(basename "$raw")"
    done
  else
    cp "$root"/fuzz/format_seeds/* "$seeds/" 2>/dev/null || true
  fi
  echo "== running $target for $seconds s"
  (cd "$out" && "$out/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" "$seeds")
done
