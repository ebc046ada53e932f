#!/usr/bin/env bash
# The ads in the real window under Xvfb, as a player meets them: the banner, and the interstitial
# that the game asks for when a game after the run's first one starts once the interval (30 s of
# game time from the menu's start, in a copy of the data) has passed. Takes screenshots of the ad over the game and checks
# what a machine can: the dim over the field, the banner strip at the bottom, the card; that keys
# and taps on the card neither close the ad nor reach the game; that the close button closes it
# and play goes on; and that the recording, with its "ad close", replays headless to the same state.
# Usage: ads_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdotool xdpyinfo import convert compare python3

is() { awk "BEGIN{exit !($1)}"; }
fail() { echo "FAIL: $*"; exit 1; }

window_test_scratch

start_xvfb 300

# The window asks the machine whether it has a network (a headless run is always online), and the
# ad network serves nothing without one. The game itself answers best: does an interstitial load
# in a short run of the window?
"$bin" --store "$work/probe" --ad-delay 0.2 --frames 40 --dump "$work/probe.json" >"$out/ads-probe.log" 2>&1 ||
  fail "the window did not run (see ads-probe.log)"
loaded=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["ads"]["interstitial"]["isAdLoaded"])' "$work/probe.json")
[ "$loaded" = "True" ] || { echo "SKIP: this machine has no network, so no ad loads"; exit 77; }

# The shipped interval is three minutes; a copy of the data with 30 s keeps the test short.
cp -r "$(dirname "$0")/../../assets" "$work/assets"
python3 - "$work/assets/scenes/Menu.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for e in scene["entities"]:
    for c in e.get("components", []):
        if c["type"] == "InterstitialVideoControl":
            c["adShowDuration"] = 30
json.dump(scene, open(sys.argv[1], "w"), indent=1)
PY

"$bin" --assets "$work/assets" --store "$work/store" --set-store kayit_fx=1 --ad-delay 0.2 --record "$out/ads-recording.txt" \
  --dump "$out/ads-window.json" >"$out/ads-window.log" 2>&1 &
game=$!
win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
sleep 1
window_geometry "$win"
echo "window at $wx,$wy size ${ww}x${wh}"

# Canvas point (x, y from the bottom) → screen point, for a window showing the whole canvas.
to_screen() { awk -v x="$1" -v y="$2" -v wx="$wx" -v wy="$wy" -v ww="$ww" -v wh="$wh" 'BEGIN{
  s = ww / 1080; if (wh / 1920 < s) s = wh / 1920; ox = (ww - 1080 * s) / 2; oy = (wh - 1920 * s) / 2;
  printf "%d %d\n", wx + ox + x * s, wy + oy + (1920 - y) * s }'; }
click_canvas() { local px py; read -r px py < <(to_screen "$1" "$2"); xdotool mousemove "$px" "$py" click 1; }
shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
# Pixel rectangle of a canvas rectangle, centre (x, y from the bottom), size w × h.
geometry() {
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v ww="$ww" 'BEGIN{ s = ww / 1080;
    printf "%dx%d+%d+%d\n", w * s, h * s, (x - w / 2) * s, (1920 - y - h / 2) * s }'
}
# Mean of a canvas rectangle in a screenshot: brightness (0..1), or one channel (r, g, b).
mean() { convert "$out/$5.png" -crop "$(geometry "$1" "$2" "$3" "$4")" +repage -format "%[fx:mean${6:+.$6}]" info:; }

# The interstitial's interval runs from the menu's start (game time, which keeps up with the
# clock while frames come on time); the menu shows the banner meanwhile.
sleep 32
shot ads-menu
banner=$(mean 540 30 440 50 ads-menu)
beside=$(mean 150 30 200 50 ads-menu)
echo "menu: banner $banner, beside it $beside"
is "$banner > $beside + 0.4" || fail "no bright banner strip at the bottom of the menu"

click_canvas 540 780  # Play
# The run's first game starts without an ad; the next one, after Restart, brings it.
sleep 1.5
shot ads-first-game
is "$(mean 540 560 600 60 ads-first-game) < 0.8" || fail "an interstitial came up as the run's first game started"
xdotool key p
sleep 0.3
click_canvas 540 900  # Restart, on the pause panel
covered=""
for _ in $(seq 50); do
  sleep 0.1
  shot ads-interstitial
  # The card's face is light; the game has nothing light there.
  is "$(mean 540 560 600 60 ads-interstitial) > 0.8" && { covered=1; break; }
done
[ -n "$covered" ] || fail "no interstitial over the game after Restart (see ads-interstitial.png)"
sleep 0.5
shot ads-interstitial
n=$(convert "$out/ads-interstitial.png" -format %k info:)
echo "interstitial: $n colours"
[ "$n" -gt 50 ] || fail "the interstitial screenshot looks blank ($n colours)"

# Keys, a tap on the card and one on the dimmed game: the ad stays, and the game does not hear
# them (a "p" that got through would leave the game paused after the ad).
xdotool key p key Left key space
click_canvas 540 700
click_canvas 40 1000
sleep 0.6
shot ads-still
is "$(mean 540 560 600 60 ads-still) > 0.8" || fail "the ad went away without its close button"
# The world stands still behind the ad, and an unchanged picture is not drawn again.
compare -metric AE "$out/ads-interstitial.png" "$out/ads-still.png" null: 2>/dev/null ||
  fail "the picture changed while the ad covered the game"

click_canvas 895 1495  # the close button
sleep 0.8
shot ads-after
is "$(mean 540 560 600 60 ads-after) < 0.5" || fail "the close button did not close the ad (see ads-after.png)"
sleep 1.5
shot ads-later

# The dim: over the field's left edge the overlay blends its colour (0.78 of a near-black) with
# the game, which the screenshot after the close shows undimmed in the same place.
dimmed=$(mean 55 950 60 1000 ads-interstitial)
plain=$(mean 55 950 60 1000 ads-after)
echo "field's edge: $dimmed under the ad, $plain without it"
is "$dimmed < $plain - 0.02 && $dimmed > 0.78 * 0.02 + 0.22 * $plain - 0.02 && $dimmed < 0.78 * 0.02 + 0.22 * $plain + 0.02" ||
  fail "the field is not dimmed by the overlay's colour"
# No lit banner strip under the interstitial: where it stands, the dimmed game as beside it; after
# the close it shows in full again.
banner=$(mean 540 30 440 50 ads-interstitial)
beside=$(mean 150 30 200 50 ads-interstitial)
echo "banner's place under the ad: $banner, beside it $beside"
is "$banner < $beside + 0.05" || fail "the banner strip shows over the interstitial's dim (see ads-interstitial.png)"
is "$(mean 540 30 440 50 ads-after) > $(mean 150 30 200 50 ads-after) + 0.4" || fail "no banner strip over the game"

# Play goes on: the piece falls between the two screenshots after the close.
field=$(geometry 360 1000 600 1340)
convert "$out/ads-after.png" -crop "$field" +repage "$work/field-after.png"
convert "$out/ads-later.png" -crop "$field" +repage "$work/field-later.png"
compare -metric AE "$work/field-after.png" "$work/field-later.png" null: 2>/dev/null &&
  fail "nothing moved on the field after the ad closed"

kill -TERM "$game"
wait "$game" && status=0 || status=$?
game=""
[ "$status" -eq 0 ] || fail "the window did not close cleanly ($status)"
grep -q '^[0-9]* ad close$' "$out/ads-recording.txt" || fail "the recording has no 'ad close' line"

frames=$(tail -1 "$out/ads-recording.txt" | sed 's/.*add --frames \([0-9]*\).*/\1/')
python3 - "$out/ads-window.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))
log = a["log"]
for line in ("HandleInterstitialOpened event received", "HandleInterstitialClosed event received"):
    if line not in log:
        sys.exit("FAIL: the game never heard '%s'" % line)
if a["ads"]["onScreen"] is not None:
    sys.exit("FAIL: an ad is still on screen at the end: %s" % a["ads"]["onScreen"])
if a["scene"] != "Game" or a["game"]["paused"] or a["game"]["active"] is None:
    sys.exit("FAIL: the game is not in play after the ad (scene %s, paused %s)" % (a["scene"], a["game"]["paused"]))
PY
replay_headless "$bin" "$out/ads-recording.txt" "$frames" "$out/ads-window.json" "$out/ads-headless.json" --assets "$work/assets"
echo "PASS: screenshots in $out"
