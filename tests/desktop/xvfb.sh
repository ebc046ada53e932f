# Sourced by the window tests: checks the tools a test needs (see ../need_tools.sh), starts a
# private Xvfb with the game's portrait screen, and a recorded game in it.
#   need_tools Xvfb xdotool ...
#   start_xvfb FIRST_DISPLAY   (sets DISPLAY and xvfb; the caller kills "$xvfb" on exit)
source "$(dirname "${BASH_SOURCE[0]}")/../need_tools.sh"

start_xvfb() {
  local display=":$(($1 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display SDL_AUDIODRIVER=dummy
  local _
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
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
  read -r wx wy ww < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}END{print x, y, w}')
  cx=$((wx + ww / 2)); cy=$((wy + ww))
}
