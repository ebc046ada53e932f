#!/usr/bin/env bash
# The best game watched in the real window: a game that ends with a new best is played headless
# into a store folder; the window given that folder offers Watch best game, plays it when
# clicked, at 4× after two clicks on the speed, and ends on the same game state as the game
# itself, though keys are pressed over it; sideways (1280x720) the bar and the menu's button have
# their places too. Screenshots: watch-menu.png, watch-portrait.png, watch-end.png,
# watch-landscape-menu.png, watch-landscape.png.
# Usage: watch_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import python3

fail() { echo "FAIL: $*"; exit 1; }
window_test_scratch
start_xvfb 210 1920x1920
store="$work/store"

# The best game: from the menu, two rows cleared by an O piece, then pieces dropped left and
# right until the stack reaches the top.
{
  echo "5 click PlayButton"
  for y in 0 1; do for x in 0 1 2 3 4 5 6 7; do echo "100 cell $x $y"; done; done
  echo "101 spawn ShapeO"; echo "102 move 4 0"; echo "103 tap HardDrop"
  f=200
  for i in $(seq 40); do
    case $((i % 4)) in 0) echo "$f press MoveLeft"; echo "$((f + 8)) release MoveLeft" ;;
                       2) echo "$f press MoveRight"; echo "$((f + 8)) release MoveRight" ;; esac
    echo "$((f + 12)) tap HardDrop"
    f=$((f + 40))
  done
} >"$out/best-game-script.txt"
"$bin" --headless --scene Menu --store "$store" --set-store lesson_done=1 --input "$out/best-game-script.txt" \
  --frames 2400 --trace "$work/trace.jsonl" >/dev/null
[ -f "$store/best-game.txt" ] || fail "no best game kept"
python3 - "$work/trace.jsonl" "$work/ended.json" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    d = json.loads(line)
    if d["game"] and d["game"].get("gameOver"):
        json.dump(d["game"], open(sys.argv[2], "w"))
        break
else:
    sys.exit("FAIL: the best game did not end")
PY

shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
# A click at a canvas point (x, y from the bottom) of a canvas CW x CH shown in the window.
click_canvas() {
  local px py
  px=$(awk -v x="$1" -v w="$ww" -v cw="$3" 'BEGIN{printf "%d", x * w / cw}')
  py=$(awk -v y="$2" -v h="$wh" -v ch="$4" 'BEGIN{printf "%d", (ch - y) * h / ch}')
  xdotool mousemove --window "$win" "$px" "$py" click 1
  sleep 0.3
}

start_store_window portrait
shot watch-menu
click_canvas 880 1180 1080 1920          # Watch best game
sleep 1.5
# Keys and clicks on the game's own controls: none of them may reach the watched game.
xdotool key --window "$win" Left Left Up x c
click_canvas 100 150 1080 1920            # the left arrow's place
shot watch-portrait
click_canvas 150 1840 1080 1920           # 2×
click_canvas 150 1840 1080 1920           # 4×
sleep 6
shot watch-end
close_store_window
python3 - "$out/portrait.json" "$work/ended.json" <<'PY'
import json, sys
d, ended = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
w = d["watch"]
if not (w["watching"] and w["ended"] and w["speed"] == 4):
    sys.exit("FAIL: the watch did not play to its end at 4x: %s" % w)
if d["game"] != ended:
    for k in ended:
        if ended[k] != d["game"].get(k):
            print("differs:", k)
    sys.exit("FAIL: the watched game did not end on the game's own state")
print("watch: the same game state as the game's own end, score", ended["score"])
PY

# Sideways: the menu's button right of Rate, the bar in the top left corner.
start_store_window landscape
xdotool windowsize "$win" 1280 720 windowmove "$win" 0 0
sleep 1
window_geometry "$win"
shot watch-landscape-menu
click_canvas 1590 340 1920 1080
sleep 2
shot watch-landscape
close_store_window
python3 - "$out/landscape.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
if not d["watch"]["watching"]:
    sys.exit("FAIL: the landscape menu's button did not start the watch")
print("landscape: watching")
PY
echo "PASS"
