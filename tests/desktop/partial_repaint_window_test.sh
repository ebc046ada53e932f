#!/usr/bin/env bash
# The real window under Xvfb shows what it repainted piece by piece exactly as a whole repaint
# would: a game is played by keys (moves, turns, hard drops) and paused, the screen is read, then
# the window is hidden and shown again, which repaints all of it, and the screen is read again.
# The two must be the same, pixel for pixel, and the run must have painted only what changed. The
# same for the landscape layout.
# Usage: partial_repaint_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import compare python3
fail() { echo "FAIL: $*"; exit 1; }

window_test_scratch
start_xvfb 600 1920x1080

shot() { window_geometry "$win"; import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }

# play NAME WxH: plays and pauses in a window of that size, then compares.
play() {
  rm -rf "$work/store"
  "$bin" --store "$work/store" --scene Game --seed 3 --set-store lesson_done=1 --dump "$out/$1.json" >"$out/$1.log" 2>&1 &
  game=$!
  win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
  xdotool windowsize --sync "$win" "${2%x*}" "${2#*x}"
  sleep 1
  xdotool windowfocus --sync "$win"
  local k
  for k in Left Left Up Right x Right Right Up Up x Left Up Left Left Left x; do xdotool key "$k"; sleep 0.15; done
  sleep 0.5
  xdotool key p
  sleep 0.5
  shot "$1-pieces"
  # Shown again, the window repaints everything.
  xdotool windowunmap --sync "$win"
  sleep 0.3
  xdotool windowmap --sync "$win"
  sleep 0.7
  shot "$1-whole"
  kill -TERM "$game"
  wait "$game" || true
  game=""
  local differ
  differ=$(compare -metric AE "$out/$1-pieces.png" "$out/$1-whole.png" "$out/$1-difference.png" 2>&1) || true
  echo "$1: $differ pixels differ between the window painted piece by piece and repainted whole"
  [ "$differ" = 0 ] || fail "$1: the partly repainted window is not what a whole repaint shows"
  python3 - "$out/$1.json" "$1" <<'PY'
import json, re, sys
log = json.load(open(sys.argv[1]))["log"]
paused = json.load(open(sys.argv[1]))["game"].get("paused")
lines = [l for l in log if l.endswith("paints drew only what changed")]
if not lines or int(re.match(r"desktop: (\d+)", lines[0]).group(1)) < 10:
    sys.exit("FAIL: %s: the window did not repaint in part (%s)" % (sys.argv[2], lines))
if not paused:
    sys.exit("FAIL: %s: the game was not paused when the screen was read" % sys.argv[2])
print(sys.argv[2] + ":", lines[0])
PY
}

play portrait 540x960
play landscape 1280x720
echo "PASS: pictures in $out"
