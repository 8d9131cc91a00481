#!/usr/bin/env bash
# Kills the game at random moments while it plays (SIGKILL: no clean-up runs)
# and checks its preference store after each kill: SQLite's integrity check on
# a copy of the store and its WAL, no store ever moved aside as damaged, and
# the unlocked level never going back.
# Usage: tools/kill_probe.sh [RUNS]   (default 300; the game from $MISSION_BUILD_DIR, else build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${MISSION_BUILD_DIR:-$root/build}/apps/mission/mission"
runs="${1:-300}"
[ -x "$exe" ] || { echo "kill_probe: no game at $exe (tools/build.sh mission)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "kill_probe: needs the sqlite3 command (tools/deps.sh sqlite3)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
store="$work/prefs.sqlite3"
list="$root/scenes/build_list.json"

# One whole run's length, to spread the kills over it.
start=$(date +%s%N)
"$exe" play --headless --level 1 --autoplay --prefs "$work/timing.sqlite3" --build-list "$list" >/dev/null 2>&1 || true
span_ms=$(( ($(date +%s%N) - start) / 1000000 + 20 ))

bad=0 killed=0 unlocked=0
for i in $(seq 1 "$runs"); do
  # Levels 1 to 3 straight, or the front end from the first scene.
  case $((RANDOM % 4)) in
    3) args=(run --headless --max-seconds 120) ;;
    *) args=(play --headless --autoplay --level $((RANDOM % 3 + 1))) ;;
  esac
  "$exe" "${args[@]}" --prefs "$store" --build-list "$list" >/dev/null 2>&1 &
  pid=$!
  delay_ms=$((RANDOM % span_ms))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  [ -e "$store" ] || continue
  # The check reads a copy: the WAL is replayed into the copy, never into the store.
  rm -f "$work"/copy.sqlite3*
  cp "$store" "$work/copy.sqlite3"
  [ -e "$store-wal" ] && cp "$store-wal" "$work/copy.sqlite3-wal"
  check="$(sqlite3 "$work/copy.sqlite3" "PRAGMA integrity_check;" 2>&1 || true)"
  level="$(sqlite3 "$work/copy.sqlite3" "SELECT value FROM prefs WHERE key = 'openlevel';" 2>/dev/null || true)"
  level="${level:-0}"
  if [ "$check" != "ok" ]; then
    bad=$((bad + 1)); echo "run $i (${args[*]}, killed after ${delay_ms} ms): integrity check: $check" >&2
  elif [ "$level" -lt "$unlocked" ]; then
    bad=$((bad + 1)); echo "run $i (${args[*]}, killed after ${delay_ms} ms): openlevel went back from $unlocked to $level" >&2
  fi
  [ "$level" -gt "$unlocked" ] && unlocked="$level"
  if ls "$work"/prefs.sqlite3.corrupt-* >/dev/null 2>&1; then
    bad=$((bad + 1)); echo "run $i: the game moved its store aside as damaged" >&2
    rm -f "$work"/prefs.sqlite3.corrupt-*
  fi
done
echo "kill_probe: $runs runs, $killed killed while playing (spread over ${span_ms} ms), $bad bad stores, level $unlocked unlocked at the end"
[ "$bad" -eq 0 ]
