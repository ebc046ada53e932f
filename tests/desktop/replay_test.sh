#!/usr/bin/env bash
# Records a short session of real play in the window (keys, mouse clicks, a swipe and a pause under
# Xvfb) and replays the recording headless: both runs must end in the same state. It runs twice: on
# this machine as it is, and again in a network namespace of its own, where the game finds no
# network, so that a recording made offline is seen to replay offline.
# Usage: replay_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool python3

if [[ -z "${REPLAY_PASS:-}" ]]; then
  # A recording or a dump that cannot be written is an error, at once or when the game closes.
  # (A store folder of the test's own: the window's default is the player's own data folder.)
  mkdir -p "$out/write-error-store"
  for bad in "--record /dev/full" "--dump /dev/full" "--dump - >&-"; do
    status=0
    # shellcheck disable=SC2086
    eval SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '"$bin"' --scene Game --store '"$out/write-error-store"' --frames 3 $bad \
      2>"$out/write-error.txt" || status=$?
    if [[ $status != 2 ]] || [[ $(wc -l <"$out/write-error.txt") != 1 ]] || ! grep -q "cannot be written" "$out/write-error.txt"; then
      echo "FAIL: $bad: status $status, and on standard error:"; cat "$out/write-error.txt"; exit 1
    fi
  done
  REPLAY_PASS=as-is bash "$0" "$bin" "$out/as-is"
  if unshare -n true 2>/dev/null; then
    REPLAY_PASS=offline unshare -n bash "$0" "$bin" "$out/offline"
  elif unshare -rn true 2>/dev/null; then
    REPLAY_PASS=offline unshare -rn bash "$0" "$bin" "$out/offline"
  elif [[ "${CI:-}" == true ]]; then
    echo "FAIL: no network namespace for the offline pass (unshare -n)"; exit 1
  else
    echo "SKIP: the offline pass needs unshare -n (root) or user namespaces"; exit 77
  fi
  exit 0
fi

start_xvfb 200
store=$(mktemp -d)
cleanup() { kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

frames=600
start_recorded_game 9 "$frames" replay
sleep 1
xdotool mousemove "$cx" "$cy" key Left key Left key Up
sleep 0.5
xdotool mousedown 1 mousemove $((cx + 60)) "$cy" mousemove $((cx + 120)) "$cy" mouseup 1
sleep 0.5
# Offline, the network comes up in the middle of the play (a link of the namespace's own, where
# the kernel has veth): the recording must say in which frame.
network_came=
if [[ "$REPLAY_PASS" == offline ]] && ip link add cfv0 type veth peer name cfv1 2>/dev/null; then
  ip addr add 10.9.9.9/24 dev cfv0 && ip link set cfv1 up && ip link set cfv0 up && network_came=1
fi
# A paused second: the window sleeps through it and catches its frames up when play goes on.
xdotool key p
sleep 1
xdotool key p
xdotool key c keydown Down
sleep 0.6
xdotool keyup Down
wait "$game"

if [[ -n "$network_came" ]] && ! grep -q ' network on$' "$out/replay-recording.txt"; then
  echo "FAIL: the network came up during the play, and the recording has no 'network on' line"; exit 1
fi
replay_headless "$bin" "$out/replay-recording.txt" "$frames" "$out/replay-window.json" "$out/headless.json"
python3 - "$out/replay-window.json" "$REPLAY_PASS" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))
moved = a["game"]["active"] is not None
print("PASS (" + sys.argv[2] + "): identical dumps after", a["frame"], "frames;", len(a["sounds"]), "sounds; piece", a["game"]["active"]["name"] if moved else None)
PY

if [[ "$REPLAY_PASS" == as-is ]]; then
  # Played with the player's own keys (MoveLeft on Q): the recording starts by setting them, so its
  # command replays the same game on a store that has no key map.
  find "$store" -mindepth 1 -delete
  echo '{"buttons": {"MoveLeft": ["Q", "PadLeft"]}}' >"$store/input.json"
  start_recorded_game 9 300 rebound
  sleep 1
  xdotool key q key q key q
  wait "$game"
  grep -qx '0 keys MoveLeft Q PadLeft' "$out/rebound-recording.txt" || {
    echo "FAIL: the recording does not carry the player's key for MoveLeft:"; head -3 "$out/rebound-recording.txt"; exit 1
  }
  replay_headless "$bin" "$out/rebound-recording.txt" 300 "$out/rebound-window.json" "$out/rebound-headless.json"
  grep -q '"key Q down"\|key Q down' "$out/rebound-recording.txt" || { echo "FAIL: no Q press was recorded"; exit 1; }
fi
