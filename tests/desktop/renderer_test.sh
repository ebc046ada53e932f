#!/usr/bin/env bash
# The software and the accelerated renderer draw the same picture: the menu and the game at a
# fixed frame, written by the game itself (--screenshot) so that both runs show the very same
# moment. Differences come only from how each renderer filters scaled pictures and edges: the
# test states them and fails when they grow. Without --renderer the choice follows the machine:
# software where no hardware graphics driver is.
# Usage: renderer_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo compare convert identify python3
start_xvfb 400
store=$(mktemp -d)
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

# shot SCENE FRAMES RENDERER: the picture after FRAMES frames, and the renderer the log names.
shot() {
  rm -rf "$store"/*
  "$bin" --scene "$1" --seed 5 --store "$store" --set-store kayit_fx=1 --frames "$2" --renderer "$3" \
    --screenshot "$out/$1-$3.png" --dump "$out/$1-$3.json" >"$out/$1-$3.log" 2>&1
  python3 -c 'import json,sys; print([l for l in json.load(open(sys.argv[1]))["log"] if l.startswith("desktop: renderer")][0])' "$out/$1-$3.json"
}

# same_moment SCENE: whether both runs ended in the same state (the log aside). A window's frame
# lasts the time that really passed when the machine falls a whole frame behind, so on a loaded
# machine one run may reach frame N at another moment of the game: then both run again.
same_moment() {
  python3 - "$out/$1-software.json" "$out/$1-accelerated.json" <<'PY'
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
for d in (a, b):
    d.pop("log", None)
sys.exit(0 if a == b else 1)
PY
}

for scene in Menu:45 Game:20; do
  name=${scene%:*} frames=${scene#*:}
  for attempt in 1 2 3; do
    shot "$name" "$frames" software | grep -q "renderer software" || { echo "FAIL: --renderer software did not draw in software"; exit 1; }
    shot "$name" "$frames" accelerated | grep -vq "renderer software" || { echo "FAIL: --renderer accelerated drew in software"; exit 1; }
    same_moment "$name" && break
    [ "$attempt" -lt 3 ] || { echo "FAIL: $name: three times the two runs ended at different moments of the game"; exit 1; }
    echo "$name: the two runs ended at different moments of the game (a frame fell behind): again"
  done
  a=$out/$name-software.png b=$out/$name-accelerated.png
  [ "$(identify -format %wx%h "$a")" = "$(identify -format %wx%h "$b")" ] || { echo "FAIL: $name: the pictures differ in size"; exit 1; }
  [ "$(convert "$a" -format %k info:)" -gt 50 ] || { echo "FAIL: $name: the software picture is blank"; exit 1; }
  compare "$a" "$b" "$out/$name-difference.png" 2>/dev/null || true
  # Root-mean-square difference (0..1), and the share of pixels more than 5 % apart.
  rmse=$(compare -metric RMSE "$a" "$b" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
  far=$(compare -metric AE -fuzz 5% "$a" "$b" null: 2>&1) || true
  share=$(awk -v n="$far" -v s="$(identify -format '%w %h' "$a")" 'BEGIN{split(s, d, " "); printf "%.4f", n / (d[1] * d[2])}')
  echo "$name: RMS difference $rmse, pixels more than 5 % apart $far ($share of the picture)"
  # Button edges and text are where the two renderers' filtering differs, so the more wide
  # buttons a screen has, the larger the difference.
  awk -v r="$rmse" -v s="$share" 'BEGIN{exit !(r < 0.04 && s < 0.08)}' || { echo "FAIL: $name: the renderers draw different pictures"; exit 1; }
done

if ! compgen -G '/dev/dri/renderD*' >/dev/null; then
  rm -rf "$store"/*
  "$bin" --scene Menu --store "$store" --frames 2 --dump "$out/automatic.json" >/dev/null 2>&1
  grep -q '"desktop: renderer software (no hardware graphics driver)"' "$out/automatic.json" ||
    { echo "FAIL: with no hardware graphics driver the software renderer was not chosen"; exit 1; }
  echo "no hardware graphics driver here: the software renderer was chosen"
fi
echo "PASS: pictures in $out"
