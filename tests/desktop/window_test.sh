#!/usr/bin/env bash
# Plays the real window under Xvfb as a player would: the menu, a click on Play, the game in
# play, the pause panel, and a game played to its end by holding the fast drop. Takes a
# screenshot of each and checks what a machine can: the window's size, that the picture is not
# blank, and that the field stands where the layout puts it.
# Usage: window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import convert
start_xvfb 90
store=$(mktemp -d)
cleanup() { kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

"$bin" --store "$store" --set-store kayit_fx=1 >"$out/window.log" 2>&1 &
game=$!
win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
sleep 1.5
window_geometry "$win"
echo "window at $wx,$wy size ${ww}x${wh}"
[ "$ww" -gt 0 ] && [ "$wh" -gt "$ww" ] || { echo "FAIL: the window is not portrait (${ww}x${wh})"; exit 1; }

# Canvas point (x, y from the bottom) → screen point, for a window showing the whole canvas.
to_screen() { awk -v x="$1" -v y="$2" -v wx="$wx" -v wy="$wy" -v ww="$ww" -v wh="$wh" 'BEGIN{
  s = ww / 1080; if (wh / 1920 < s) s = wh / 1920; ox = (ww - 1080 * s) / 2; oy = (wh - 1920 * s) / 2;
  printf "%d %d\n", wx + ox + x * s, wy + oy + (1920 - y) * s }'; }
shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
colours() { convert "$out/$1.png" -format %k info:; }
check_not_blank() {
  local n; n=$(colours "$1")
  echo "$1: $n colours"
  [ "$n" -gt 50 ] || { echo "FAIL: $1 looks blank ($n colours)"; exit 1; }
}
# Mean brightness (0..1) of a canvas rectangle, centre (x, y), size w × h.
brightness() {
  local s; s=$(awk -v ww="$ww" 'BEGIN{printf "%f", ww / 1080}')
  local px py pw ph
  px=$(awk -v x="$1" -v w="$3" -v s="$s" 'BEGIN{printf "%d", (x - w / 2) * s}')
  py=$(awk -v y="$2" -v h="$4" -v s="$s" 'BEGIN{printf "%d", (1920 - y - h / 2) * s}')
  pw=$(awk -v w="$3" -v s="$s" 'BEGIN{printf "%d", w * s}')
  ph=$(awk -v h="$4" -v s="$s" 'BEGIN{printf "%d", h * s}')
  convert "$out/$5.png" -crop "${pw}x${ph}+${px}+${py}" -colorspace Gray -format '%[fx:mean]' info:
}

shot menu
check_not_blank menu
read -r px py < <(to_screen 540 780)
xdotool mousemove "$px" "$py" click 1
sleep 2
shot game
check_not_blank game
# The field: its empty cells are lighter than the background on both sides of its left edge.
field=$(brightness 360 1000 500 1000 game)
outside=$(brightness 25 1000 40 1000 game)
echo "field brightness $field, left margin $outside"
awk -v f="$field" -v o="$outside" 'BEGIN{exit !(f > o + 0.02)}' || { echo "FAIL: no field where it belongs"; exit 1; }

xdotool mousemove "$px" "$py" key p
sleep 0.5
shot pause
check_not_blank pause
paused=$(brightness 540 960 600 600 pause)
echo "pause panel brightness $paused"
xdotool key p
sleep 0.3

# Fast-drop piece after piece until the stack reaches the top (the drop holds while the key
# is down and stops at each landing); the panel shows 1.5 s after the end.
for _ in $(seq 16); do xdotool keydown space; sleep 1.2; xdotool keyup space; sleep 0.1; done
sleep 2
shot gameover
check_not_blank gameover
over=$(brightness 540 960 700 900 gameover)
echo "game-over panel brightness $over"
awk -v a="$over" -v f="$field" 'BEGIN{exit !(a > f)}' || { echo "FAIL: no game-over panel over the field"; exit 1; }

kill -TERM "$game"
wait "$game" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the window did not close cleanly ($status)"; exit 1; }
grep -q "highscore" "$store/store.txt" || { echo "FAIL: the store was not saved on close"; exit 1; }
echo "PASS: screenshots in $out"
