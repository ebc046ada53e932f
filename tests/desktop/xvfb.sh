# Sourced by the window tests: checks the tools a test needs (see ../need_tools.sh), starts a
# private Xvfb (by default with the game's portrait screen), and a recorded game in it.
#   need_tools Xvfb xdotool ...
#   start_xvfb FIRST_DISPLAY [WxH]   (sets DISPLAY and xvfb; the caller kills "$xvfb" on exit)
source "$(dirname "${BASH_SOURCE[0]}")/../need_tools.sh"

start_xvfb() {
  # Xvfb picks a free display itself and writes its number once it accepts clients, so that two
  # tests (or two jobs on one machine) never share a display. The first argument is kept for the
  # callers' sake and no longer used.
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${2:-1080x1920}x24" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  xvfb=$!
  local _ number=""
  for _ in $(seq 200); do
    number=$(head -1 "$ready" 2>/dev/null)
    [ -n "$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$ready"
  if [ -z "$number" ]; then
    echo "FAIL: Xvfb did not start (no display number after 10 s)" >&2
    exit 1
  fi
  export DISPLAY=":$number" SDL_AUDIODRIVER=dummy
  xdpyinfo >/dev/null 2>&1 || { echo "FAIL: Xvfb on $DISPLAY does not answer" >&2; exit 1; }
}

# A window test's scratch folder and processes, gone on exit: sets work, game and xvfb.
window_test_scratch() {
  work=$(mktemp -d)
  game=""
  xvfb=""
  trap '[ -n "$game" ] && kill "$game" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
}

# Replays a window's recording headless and fails unless both runs end in the same state (the
# window's own "desktop: " log lines aside: how many frames it painted, which layout it showed).
#   replay_headless BINARY RECORDING FRAMES WINDOW_DUMP HEADLESS_DUMP [MORE OPTIONS...]
replay_headless() {
  local replay
  replay=$(head -1 "$2" | sed 's/.*replay with: cellfall //')
  # shellcheck disable=SC2086
  "$1" $replay "${@:6}" --frames "$3" --dump "$5"
  python3 - "$4" "$5" <<'PY'
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
a["log"] = [l for l in a["log"] if not l.startswith("desktop: ")]
if a != b:
    for k in a:
        if a.get(k) != b.get(k):
            print("differs:", k)
    sys.exit("FAIL: the replay of the recording did not reach the window's state")
print("replay: identical dumps after", a["frame"], "frames")
PY
}

# window_geometry WIN: sets wx wy ww wh to the window's place and size on the screen.
window_geometry() {
  read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}')
}

# Starts the game in "Game" with seed SEED for FRAMES frames, recording the play into
# $out/PREFIX-recording.txt and the last state into $out/PREFIX-window.json (needs bin, out and
# store); sets game, win, its place wx wy and width ww, and cx cy, a point over the field.
#   start_recorded_game SEED FRAMES PREFIX
start_recorded_game() {
  "$bin" --scene Game --seed "$1" --store "$store" --set-store kayit_fx=1 --frames "$2" \
    --record "$out/$3-recording.txt" --dump "$out/$3-window.json" >"$out/$3-window.log" 2>&1 &
  game=$!
  win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
  window_geometry "$win"
  cx=$((wx + ww / 2)); cy=$((wy + ww))
}

# A window on the store folder $store, its last state going to $out/NAME.json and its output to
# $out/NAME.log (needs bin, out and store); sets game, win and its place and size.
#   start_store_window NAME [OPTION...]
start_store_window() {
  local name=$1
  shift
  "$bin" --store "$store" --dump "$out/$name.json" "$@" >"$out/$name.log" 2>&1 &
  game=$!
  win=$(timeout 10 xdotool search --sync --name '^cellfall$' | head -1)
  sleep 1.5
  window_geometry "$win"
}

# The window's quit (as its close button sends it), and the run's end, which must be clean.
close_store_window() {
  kill -TERM "$game"
  local status=0
  wait "$game" || status=$?
  game=""
  [ "$status" -eq 0 ] || { echo "FAIL: the window did not close cleanly ($status)"; exit 1; }
}
