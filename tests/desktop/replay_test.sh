#!/usr/bin/env bash
# Records a short session of real play in the window (keys, mouse clicks, a swipe and a pause under Xvfb)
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

frames=600
start_recorded_game 9 "$frames" replay
sleep 1
xdotool mousemove "$cx" "$cy" key Left key Left key Up
sleep 0.5
xdotool mousedown 1 mousemove $((cx + 60)) "$cy" mousemove $((cx + 120)) "$cy" mouseup 1
sleep 0.5
# A paused second: the window sleeps through it and catches its frames up when play goes on.
xdotool key p
sleep 1
xdotool key p
xdotool key c keydown Down
sleep 0.6
xdotool keyup Down
wait "$game"

replay_headless "$bin" "$out/replay-recording.txt" "$frames" "$out/replay-window.json" "$out/headless.json"
python3 - "$out/replay-window.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))
moved = a["game"]["active"] is not None
print("PASS: identical dumps after", a["frame"], "frames;", len(a["sounds"]), "sounds; piece", a["game"]["active"]["name"] if moved else None)
PY
