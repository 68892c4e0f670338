#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds.
#   fuzz/run.sh [SECONDS] [TARGET...]      (default: 60 seconds, both targets)
# Corpora grow in fuzz/out/<target>/; findings are written to fuzz/out/ as
# crash-* files.  Seeds: the example cases and the test fixtures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(format_fuzzer study_fuzzer)
out="$root/fuzz/out"
mkdir -p "$out/bin"

flags=(-std=c++20 -O1 -g -ffp-contract=off -fno-tree-vectorize -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all -I"$root/src")
# The format target needs only the record formatter; the study target the
# whole study core.
sources() {
  local dirs=(recordio)
  [ "$1" = study_fuzzer ] && dirs=(recordio casedata network simulation events)
  for dir in "${dirs[@]}"; do printf '%s\n' "$root"/src/$dir/*.cpp; done
  [ "$1" = study_fuzzer ] && printf '%s\n' "$root/src/driver/run_study.cpp" "$root/src/driver/dialogue.cpp"
  return 0
}

for target in "${targets[@]}"; do
  echo "== building $target"
  mapfile -t core < <(sources "$target")
  clang++ "${flags[@]}" "$root/fuzz/$target.cpp" "${core[@]}" -o "$out/bin/$target"
  corpus="$out/$target"
  mkdir -p "$corpus"
  seeds="$out/seeds-$target"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  if [ "$target" = study_fuzzer ]; then
    find "$root/examples" "$root/tests" -iname '*.EST' -exec cp {} "$seeds/" \; 2>/dev/null || true
  else
    cp "$root"/fuzz/format_seeds/* "$seeds/" 2>/dev/null || true
  fi
  echo "== running $target for $seconds s"
  (cd "$out" && "$out/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" "$seeds")
done
