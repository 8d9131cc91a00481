#!/usr/bin/env bash
# Runs the window benchmark (each level, the full look beside the flat one)
# under its own Xvfb and prints a table per level.
#
#   tools/window_bench.sh [BUILD_DIR] [extra benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${MISSION_BUILD_DIR:-build}}
shift || true
bench="$build/bench/window/window_bench"
[ -x "$bench" ] || { echo "window_bench: no $bench (build first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "window_bench: no Xvfb (tools/deps.sh installs it)" >&2; exit 1; }
fd_file=$(mktemp)
json=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -noreset 3>"$fd_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$fd_file" "$json"' EXIT
for _ in $(seq 1 100); do grep -q . "$fd_file" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$fd_file")"
"$bench" --benchmark_out="$json" --benchmark_out_format=json "$@" >&2
python3 - "$json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("error_occurred"):
        continue
    parts = dict(p.split(":") for p in b["name"].split("/")[1:] if ":" in p)
    rows.setdefault(int(parts["level"]), {})["flat" if parts["flat"] == "1" else "full"] = b
print("| level | frame, full (ms) | frame, flat (ms) | CPU: step + list, full (ms) | draw calls, full | draw calls, flat | renderers |")
print("|---|---|---|---|---|---|---|")
for level in sorted(rows):
    full, flat = rows[level].get("full"), rows[level].get("flat")
    if not full or not flat:
        continue
    print(f"| {level} | {full['real_time']:.1f} | {flat['real_time']:.1f} | {full['step_ms']:.2f} + {full['list_ms']:.2f} | "
          f"{full['draw_calls']:.0f} | {flat['draw_calls']:.0f} | {full['renderers']:.0f} |")
PY
