# Sourced by the window tests: checks the tools a test needs (see ../need_tools.sh) and starts a
# private Xvfb with the game's portrait screen.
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
