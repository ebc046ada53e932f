# Sourced by the window tests: checks the tools a test needs (exit 77, CTest's skip, when one is
# missing) and starts a private Xvfb with the game's portrait screen.
#   need_tools Xvfb xdotool ...
#   start_xvfb FIRST_DISPLAY   (sets DISPLAY and xvfb; the caller kills "$xvfb" on exit)
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

start_xvfb() {
  local display=":$(($1 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=$display SDL_AUDIODRIVER=dummy
  local _
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
