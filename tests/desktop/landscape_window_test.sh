#!/usr/bin/env bash
# The window's two layouts under Xvfb on a 1920x1080 screen, as a player meets them: the game
# opens in its portrait window (the phone layout), is resized to 1280x720 during play (the
# landscape layout: the field at full height in the middle, NEXT and HOLD right of it, the numbers
# left of it, no touch controls for keyboard and mouse play), goes full screen on 1920x1080, and
# back to the portrait window. Takes a screenshot of each and checks the landmarks of each layout;
# the recording then replays headless to the same state. A last run shows the menu in landscape
# and the game started from it, with the house banner clear of the field.
# Xvfb has no window manager to carry out a full-screen request, so the test resizes the window
# to the whole screen after F11, as a window manager would.
# Usage: landscape_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import convert python3

fail() { echo "FAIL: $*"; exit 1; }
is() { awk "BEGIN{exit !($1)}"; }

window_test_scratch
start_xvfb 500 1920x1080

wx=0 wy=0 ww=0 wh=0
# The window's picture, and the canvas the layout shows in it (portrait or landscape).
shot() { window_geometry "$win"; import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
# Mean or brightest of a canvas rectangle (centre x, y from the bottom; size w x h) of canvas CW x CH.
measure() { # FX CW CH X Y W H SHOT
  local g
  g=$(awk -v cw="$2" -v ch="$3" -v x="$4" -v y="$5" -v w="$6" -v h="$7" -v ww="$ww" -v wh="$wh" 'BEGIN{
    s = ww / cw; if (wh / ch < s) s = wh / ch; ox = (ww - cw * s) / 2; oy = (wh - ch * s) / 2;
    printf "%dx%d+%d+%d\n", w * s, h * s, ox + (x - w / 2) * s, oy + (ch - y - h / 2) * s }')
  convert "$out/$8.png" -crop "$g" +repage -colorspace Gray -format "%[fx:$1]" info:
}

check_portrait() {
  local name=$1
  is "$wh > $ww" || fail "$name: the window is not portrait (${ww}x${wh})"
  # The phone layout: the preview box right of the field, the touch controls along the bottom.
  local box beside buttons
  box=$(measure mean 1080 1920 870 1350 300 400 "$name")
  beside=$(measure mean 1080 1920 870 1770 300 80 "$name")
  buttons=$(measure maxima 1080 1920 100 165 160 160 "$name")
  echo "$name: preview box $box (above it $beside), left button's brightest $buttons"
  is "$box > $beside + 0.02" || fail "$name: no preview box where the portrait layout puts it"
  is "$buttons > 0.6" || fail "$name: no left button at the bottom of the portrait layout"
}

check_landscape() {
  local name=$1
  is "$ww > $wh" || fail "$name: the window is not landscape (${ww}x${wh})"
  local field left right box beside buttons score
  # The field: its empty cells are lighter than the background each side of it.
  field=$(measure mean 1920 1080 960 400 300 600 "$name")
  left=$(measure mean 1920 1080 730 400 30 600 "$name")
  right=$(measure mean 1920 1080 1190 400 30 600 "$name")
  box=$(measure mean 1920 1080 1283 730 200 300 "$name")
  beside=$(measure mean 1920 1080 1700 730 200 300 "$name")
  buttons=$(measure maxima 1920 1080 210 110 380 180 "$name")
  score=$(measure maxima 1920 1080 430 535 300 60 "$name")
  echo "$name: field $field (beside it $left, $right), preview box $box (further right $beside)," \
       "touch controls' brightest $buttons, score's brightest $score"
  is "$field > $left + 0.01 && $field > $right + 0.01" || fail "$name: no field in the middle"
  is "$box > $beside + 0.02" || fail "$name: no preview box right of the field"
  is "$score > 0.8" || fail "$name: no score left of the field"
  is "$buttons < 0.3" || fail "$name: touch controls shown for keyboard and mouse play"
  # The cells are larger than the portrait layout would draw them in the same window.
  is "$(awk -v ww="$ww" -v wh="$wh" 'BEGIN{l = 42 * (ww / 1920 < wh / 1080 ? ww / 1920 : wh / 1080);
        p = 60 * (ww / 1080 < wh / 1920 ? ww / 1080 : wh / 1920); print (l > 1.1 * p)}')" ||
    fail "$name: the cells are not larger than in the portrait layout"
}

frames=900
"$bin" --scene Game --seed 9 --store "$work/store" --set-store kayit_fx=1 --frames "$frames" \
  --record "$out/landscape-recording.txt" --dump "$out/landscape-window.json" >"$out/landscape-window.log" 2>&1 &
game=$!
win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
sleep 1.2
shot portrait
check_portrait portrait

xdotool windowsize "$win" 1280 720 windowmove "$win" 0 0
sleep 1.2
xdotool key Left key Left key Up
sleep 0.3
shot landscape-1280x720
check_landscape landscape-1280x720
[ "$ww" -eq 1280 ] && [ "$wh" -eq 720 ] || fail "the window is ${ww}x${wh}, not 1280x720"
# The pause panel stands over the middle of the landscape canvas, whole.
xdotool key p
sleep 0.4
shot landscape-pause
panel=$(measure mean 1920 1080 960 540 600 700 landscape-pause)
title=$(measure maxima 1920 1080 960 830 600 100 landscape-pause)
# The numbers left of the card are dimmed with the rest of the game, as in the other shots bright.
score=$(measure maxima 1920 1080 430 535 120 60 landscape-pause)
echo "landscape-pause: panel $panel, its title's brightest $title, the score's brightest $score"
is "$panel > 0.15 && $title > 0.8" || fail "landscape-pause: no pause panel in the middle"
is "$score < 0.7" || fail "landscape-pause: the game beside the card is not dimmed"
xdotool key p

xdotool key F11
xdotool windowsize "$win" 1920 1080 windowmove "$win" 0 0
sleep 1.2
xdotool key Right key c
sleep 0.3
shot landscape-1920x1080
check_landscape landscape-1920x1080

xdotool key F11
xdotool windowsize "$win" 540 960 windowmove "$win" 690 60
sleep 1.2
shot portrait-again
check_portrait portrait-again

wait "$game" && status=0 || status=$?
game=""
[ "$status" -eq 0 ] || fail "the window did not end cleanly ($status)"

python3 - "$out/landscape-window.json" <<'PY'
import json, sys
log = json.load(open(sys.argv[1]))["log"]
# One line per switch: 1280x720 to full screen keeps the landscape layout.
want = ["desktop: landscape layout for a 1280x720 window", "desktop: portrait layout for a 540x960 window"]
got = [l for l in log if "layout for a" in l]
if got != want:
    sys.exit("FAIL: the layout did not follow the window: %s" % got)
PY

replay_headless "$bin" "$out/landscape-recording.txt" "$frames" "$out/landscape-window.json" "$out/landscape-headless.json"

# The menu, opened on a wide window, and the game started from it with the house banner shown.
# (The game above was in play when its window closed; this start is a new one, from the menu.)
rm -f "$work/store/game-in-progress.txt"
"$bin" --store "$work/store" --frames 480 >"$out/landscape-menu.log" 2>&1 &
game=$!
win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
xdotool windowsize "$win" 1280 720 windowmove "$win" 0 0
sleep 1.5
shot menu-landscape
play=$(measure mean 1920 1080 960 690 500 120 menu-landscape)
above=$(measure mean 1920 1080 960 790 500 40 menu-landscape)
title=$(measure maxima 1920 1080 960 940 600 120 menu-landscape)
echo "menu-landscape: play button $play (above it $above), title's brightest $title"
is "$play > $above + 0.1" || fail "menu-landscape: no play button in the middle"
is "$title > 0.6" || fail "menu-landscape: no title above it"
banner=$(measure mean 1920 1080 250 17 250 30 menu-landscape)
echo "menu-landscape: the banner in the bottom left corner $banner"
is "$banner > 0.5" || fail "menu-landscape: no banner in the bottom left corner"
xdotool key Return
sleep 2
shot game-landscape-banner
# The banner (a bright strip) stands right of NEXT and HOLD, far from the pause button and the
# buttons at the bottom right; the field's bottom row stays in sight.
banner=$(measure mean 1920 1080 1700 567 250 30 game-landscape-banner)
row=$(measure mean 1920 1080 960 27 360 30 game-landscape-banner)
echo "game-landscape-banner: the banner right of the preview $banner, the field's bottom row $row"
is "$banner > 0.5" || fail "game-landscape-banner: no banner right of the preview"
is "$row < 0.3" || fail "game-landscape-banner: the field's bottom row is covered"
wait "$game" || true
game=""
echo "PASS: screenshots in $out"
