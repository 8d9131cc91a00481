#!/usr/bin/env bash
# Takes the whole set of screenshots in docs/screenshots/ through the game's own
# window: the menu, the level selection, the player selection, every level in
# play, a dialogue and a popup. Under its own Xvfb unless DISPLAY is set and
# answers (MISSION_SCREENSHOT_XVFB=1 forces Xvfb).
#
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${MISSION_BUILD_DIR:-build}}
out=${2:-docs/screenshots}
mission="$build/apps/mission/mission"
[ -x "$mission" ] || { echo "screenshots: no $mission (build first)" >&2; exit 1; }
mkdir -p "$out"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; rm -f "${fd_file:-}"; rm -rf "${store_dir:-}"; }
trap cleanup EXIT
if [ "${MISSION_SCREENSHOT_XVFB:-0}" = 1 ] || ! { [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; }; then
  command -v Xvfb >/dev/null || { echo "screenshots: no display and no Xvfb (tools/deps.sh installs it)" >&2; exit 1; }
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -noreset 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$fd_file" ] && grep -q . "$fd_file" && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$fd_file")"
fi
export ASAN_OPTIONS=detect_leaks=0

failed=0
shot() {  # FILE COMMAND...: one screenshot, its command told on failure
  local file=$1; shift
  if "$@" --screenshot "$out/$file" >/dev/null 2>&1 && [ -s "$out/$file" ]; then
    echo "screenshots: $out/$file"
  else
    echo "screenshots: FAILED $file: $*" >&2
    failed=1
  fi
}
view() { "$mission" view "$@" --window; }
# Each level on a fresh store of its own, so the shots never touch saved progress
# and show what a first play shows (no coins from earlier runs).
store_dir=$(mktemp -d)
play() {
  rm -f "$store_dir"/prefs.sqlite3*
  "$mission" play --window --autoplay --prefs "$store_dir/prefs.sqlite3" --level "$@"
}

shot menu.png view Menu --at 0.5
shot level-selection.png view levelselecion --at 0.5
# The player selection wearing outfit set 3 (the store says it was bought and chosen).
shot player-selection.png view PlayerSelection --pref Set=3 --pref isset3sold=1 --pref Coins=900 --at 1.0
# Each level some seconds into play: the start pressed, the player under way.
# level  file                     seconds
while read -r level file at; do
  shot "$file" play "$level" --at "$at"
done <<'LEVELS'
1  level-1-gym.png          26
2  level-2-school-run.png   21
3  level-3-shed.png         29
4  level-4-school.png       26
5  level-5-drill.png        24
6  level-6-airport.png      23
7  level-7-dance.png        24
8  level-8-errands.png      23
9  level-9-chase.png        17
10 level-10-beach.png       23
11 level-11-fire.png        22
12 level-12-morgue.png      24
LEVELS
# A dialogue line (Grandpa's, level 3) and the success popup (level 1 won at
# about 48 s; the popup stops the game's clock, the shot waits on unscaled time).
shot dialogue.png play 3 --at 21
shot popup-level-won.png play 1 --at 57
exit $failed
