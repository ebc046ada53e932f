#!/usr/bin/env bash
# Records a short session of real play in the window (keys, mouse clicks and a swipe under Xvfb)
# and replays the recording headless: both runs must end in the same state.
# Usage: replay_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool python3
start_xvfb 200
store=$(mktemp -d)
cleanup() { kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

frames=480
start_recorded_game 9 "$frames" replay
sleep 1
xdotool mousemove "$cx" "$cy" key Left key Left key Up
sleep 0.5
xdotool mousedown 1 mousemove $((cx + 60)) "$cy" mousemove $((cx + 120)) "$cy" mouseup 1
sleep 0.5
xdotool key c keydown Down
sleep 0.6
xdotool keyup Down
wait "$game"

replay=$(head -1 "$out/replay-recording.txt" | sed 's/.*replay with: cellfall //')
# shellcheck disable=SC2086
"$bin" $replay --frames "$frames" --dump "$out/headless.json"
python3 - "$out/replay-window.json" "$out/headless.json" <<'PY'
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
# The window writes one line of its own about how many frames it painted.
a["log"] = [l for l in a["log"] if not l.startswith("desktop: ")]
if a != b:
    for k in a:
        if a.get(k) != b.get(k):
            print("differs:", k)
    sys.exit("FAIL: the replay did not reach the window's state")
moved = a["game"]["active"] is not None
print("PASS: identical dumps after", a["frame"], "frames;", len(a["sounds"]), "sounds; piece", a["game"]["active"]["name"] if moved else None)
PY
