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
"$bin" --scene Game --seed 9 --store "$store" --set-store kayit_fx=1 --frames "$frames" \
  --record "$out/recording.txt" --dump "$out/window.json" >"$out/replay-window.log" 2>&1 &
game=$!
win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
read -r wx wy ww < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}END{print x, y, w}')
cx=$((wx + ww / 2)); cy=$((wy + ww))
sleep 1
xdotool mousemove "$cx" "$cy" key Left key Left key Up
sleep 0.5
xdotool mousedown 1 mousemove $((cx + 60)) "$cy" mousemove $((cx + 120)) "$cy" mouseup 1
sleep 0.5
xdotool key c keydown Down
sleep 0.6
xdotool keyup Down
wait "$game"

replay_headless "$bin" "$out/recording.txt" "$frames" "$out/window.json" "$out/headless.json"
python3 - "$out/window.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))
moved = a["game"]["active"] is not None
print("PASS: identical dumps after", a["frame"], "frames;", len(a["sounds"]), "sounds; piece", a["game"]["active"]["name"] if moved else None)
PY
