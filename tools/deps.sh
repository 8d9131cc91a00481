#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run.
# Usage: tools/deps.sh [extra-package ...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libbullet-dev librecast-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libimgui-dev libstb-dev fonts-comfortaa xvfb xauth libgl1-mesa-dri xdotool
  espeak-ng
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

# Another package manager (a fresh machine's automatic updates, say) may hold
# apt's or dpkg's lock: wait for it, saying so, for at most
# $MISSION_DEPS_LOCK_WAIT seconds (default 600), trying again every
# $MISSION_DEPS_RETRY seconds (default 5).
lock_wait="${MISSION_DEPS_LOCK_WAIT:-600}"
retry="${MISSION_DEPS_RETRY:-5}"
deadline=$((SECONDS + lock_wait))
apt_waiting() {
  local err said=0
  err="$(mktemp)"
  while true; do
    if "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=0 "$@" 2>"$err"; then
      rm -f "$err"
      return 0
    fi
    if ! grep -q -i "could not get lock\|unable to acquire the dpkg frontend lock\|is another process using it" "$err"; then
      cat "$err" >&2
      rm -f "$err"
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      echo "error: another package manager still holds the lock after ${lock_wait} s; try again when it is done" >&2
      rm -f "$err"
      return 1
    fi
    if [ "$said" -eq 0 ]; then
      echo "Another package manager holds the package lock (automatic updates?); waiting up to ${lock_wait} s" >&2
      said=1
    fi
    sleep "$retry"
  done
}
apt_waiting update -qq
apt_waiting install -y -qq --no-install-recommends "${missing[@]}"
