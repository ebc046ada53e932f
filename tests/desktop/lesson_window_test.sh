#!/usr/bin/env bash
# The first game's lesson in the real window under Xvfb, played with real key events: a first
# start shows prompt 1 over the field; Left, Up (once the piece is low enough to walk), Space
# and C lead through prompts 2, 3 and 4 to the end; the game quits cleanly and its dump and store
# say the lesson is done. A second start goes straight to play. Screenshots of each prompt.
# Usage: lesson_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import python3

fail() { echo "FAIL: $*"; exit 1; }
store=$(mktemp -d)
game=""
cleanup() { [ -n "$game" ] && kill "$game" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT
start_xvfb 200

# Straight into the game: the first scene is the menu, so Play is clicked.
run() {
  "$bin" --store "$store" --dump "$out/$1.json" >"$out/$1.log" 2>&1 &
  game=$!
  win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
  sleep 1.5
  window_geometry "$win"
  local s px py
  s=$(awk -v ww="$ww" -v wh="$wh" 'BEGIN{s = ww / 1080; if (wh / 1920 < s) s = wh / 1920; print s}')
  px=$(awk -v s="$s" -v wx="$wx" -v ww="$ww" 'BEGIN{printf "%d", wx + (ww - 1080 * s) / 2 + 540 * s}')
  py=$(awk -v s="$s" -v wy="$wy" -v wh="$wh" 'BEGIN{printf "%d", wy + (wh - 1920 * s) / 2 + (1920 - 780) * s}')
  xdotool mousemove "$px" "$py" click 1
  sleep 2
}
shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
quit() {
  kill -TERM "$game"
  local status=0
  wait "$game" || status=$?
  game=""
  [ "$status" -eq 0 ] || fail "the window did not close cleanly ($status)"
}
key() { xdotool key --window "$win" "$@"; }

run lesson-first
shot lesson-1-move
key Left
sleep 0.5
shot lesson-2-walk
sleep 5  # the piece falls into the rows where its cell may walk
key Up
sleep 0.5
shot lesson-3-drop
xdotool keydown --window "$win" space
sleep 3
xdotool keyup --window "$win" space
sleep 0.5
shot lesson-4-hold
key c
sleep 0.5
shot lesson-5-more
key x
sleep 0.5
shot lesson-done
quit
python3 - "$out/lesson-first.json" <<'PY' || fail "the lesson did not end as played (see lesson-first.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["scene"] == "Game", d["scene"]
assert d["game"]["lesson"] is None, d["game"]["lesson"]
assert d["store"].get("lesson_done") == 1, d["store"]
PY

# The first game was in play when the window closed: the next start would bring it back. A new
# game is what this start is about.
rm -f "$store/game-in-progress.txt"
run lesson-second
shot lesson-second
quit
python3 - "$out/lesson-second.json" <<'PY' || fail "the lesson showed again (see lesson-second.json)"
import json, sys
d = json.load(open(sys.argv[1]))
assert d["game"]["lesson"] is None, d["game"]["lesson"]
PY
echo "lesson played through in the window; screenshots in $out"
