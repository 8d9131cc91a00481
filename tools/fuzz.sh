#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, then fuzzes each for a while on its corpus
# under fuzz/corpus/ (read only: what the runs find goes to the build folder).
# Usage: tools/fuzz.sh [SECONDS-PER-TARGET]   (default 60; 0: only the short
#        runs of the fuzzing build's tests, as `ctest --test-dir build-fuzz`)
# The build goes to $MISSION_FUZZ_BUILD_DIR, else build-fuzz/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MISSION_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
case "$seconds" in ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;; esac
# clang and its libFuzzer runtime are needed by this build only.
"$root/tools/deps.sh" clang libclang-rt-dev
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMISSION_FUZZ=ON -DMISSION_TESTS=OFF -DMISSION_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_scene fuzz_script fuzz_build_list
if [ "$seconds" -eq 0 ]; then
  exec ctest --test-dir "$build" --output-on-failure
fi
for name in scene script build_list; do
  found="$build/fuzz/found/$name"
  mkdir -p "$found"
  echo "fuzz: $name for ${seconds} s" >&2
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz/" "$found" "$root/fuzz/corpus/$name"
done
