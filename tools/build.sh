#!/usr/bin/env bash
# Configures and builds the project into build/ (or $MISSION_BUILD_DIR).
# Usage: tools/build.sh [cmake-target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MISSION_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MISSION_CMAKE_ARGS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" --target "$@"
else
  cmake --build "$build"
fi
