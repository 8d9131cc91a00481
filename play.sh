#!/usr/bin/env bash
# Sets up, builds and plays the game. Arguments go to `mission run`.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/deps.sh"
"$root/tools/build.sh" mission
exec "${MISSION_BUILD_DIR:-$root/build}/apps/mission/mission" run "$@"
