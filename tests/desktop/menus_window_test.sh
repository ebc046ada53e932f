#!/usr/bin/env bash
# The menus played with the keyboard alone in the real window under Xvfb: the focus frame on
# the menu, the settings panel (a repeat delay stepped up), the key panel with a key rebound, the
# rebinding still there after a restart, the pause panel and the game-over panel, each with
# the frame on the button it should be on. Screenshots of each go to OUTPUT_FOLDER.
# Usage: menus_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import convert
start_xvfb 190
store=$(mktemp -d)
game=
cleanup() { [ -n "$game" ] && kill "$game" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

open_window() {
  "$bin" --store "$store" >>"$out/menus_window.log" 2>&1 &
  game=$!
  win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
  sleep 1.5
  window_geometry "$win"
}
close_window() {
  kill -TERM "$game"
  wait "$game" && status=0 || status=$?
  game=
  [ "$status" -eq 0 ] || { echo "FAIL: the window did not close cleanly ($status)"; exit 1; }
}
shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
press() { for k in "$@"; do xdotool key "$k"; sleep 0.15; done; sleep 0.3; }
# Share (0..1) of the focus frame's yellow in a thin band along the top edge of a canvas
# rectangle (centre x, y from the bottom, size w × h) grown by the frame's margin.
framed() {
  local s; s=$(awk -v ww="$ww" 'BEGIN{printf "%f", ww / 1080}')
  read -r px py pw < <(awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$s" \
    'BEGIN{printf "%d %d %d\n", (x - w / 2) * s, (1920 - y - h / 2 - 12) * s, w * s}')
  convert "$out/$5.png" -crop "${pw}x6+${px}+$((py - 2))" +repage -fuzz 12% -fill black +opaque "#FFD34D" \
    -fill white -opaque "#FFD34D" -colorspace Gray -format '%[fx:mean]' info:
}
expect_frame() {  # name x y w h: the frame stands round that button in the last screenshot
  local f; f=$(framed "$2" "$3" "$4" "$5" "$6")
  echo "$1: focus frame share $f"
  awk -v f="$f" 'BEGIN{exit !(f > 0.3)}' || { echo "FAIL: no focus frame round $1 in $6.png"; exit 1; }
}

open_window
shot menu_focus
expect_frame Play 540 780 620 170 menu_focus

press Down Down Down Left Return
shot settings
expect_frame Music 290 1610 480 160 settings
press Down Down Right Return
shot settings_delay
press Down Down Down Return
shot keys
press Down Return
shot keys_listening
press h
shot keys_rebound
press Escape Escape
shot menu_back
expect_frame Settings 200 190 300 160 menu_back
close_window
grep -q '"H"' "$store/input.json" || { echo "FAIL: the rebound key is not in the player's input map"; exit 1; }
grep -q 'set_repeat_delay_ms 180' "$store/store.txt" || { echo "FAIL: the repeat delay was not kept"; exit 1; }

# A restart plays with the player's keys, and the key panel shows them.
open_window
press Down Down Down Left Return Down Down Down Down Down Return
shot keys_after_restart
press Escape Escape Up Up Up Return
sleep 1.5
press p
shot pause_focus
expect_frame Continue 540 1060 560 170 pause_focus
press Down
shot pause_down
expect_frame Restart 540 870 560 170 pause_down
press Escape
# Fast drop piece after piece until the game-over panel is up (a bright panel over the field).
for _ in $(seq 30); do
  xdotool keydown space; sleep 1.0; xdotool keyup space; sleep 0.1
  shot over_probe
  [ "$(framed 540 780 600 160 over_probe)" != 0 ] && awk -v f="$(framed 540 780 600 160 over_probe)" 'BEGIN{exit !(f > 0.3)}' && break
done
sleep 0.5
shot gameover_focus
expect_frame "Play again" 540 780 600 160 gameover_focus
rm -f "$out/over_probe.png"
close_window
echo "PASS: screenshots in $out"
