#!/usr/bin/env bash
# The controls in the real window under Xvfb, with real key events: a fast drop held through a
# landing stops there, a pause freezes the game behind its panel (keys, the pad's stand-ins and a
# mouse swipe do nothing, then or after), and pause presses made while a held arrow repeats all
# count. The play is recorded and replayed headless with a trace, which tells frame by frame what
# the window did (the replay reaches the window's very state, checked here too).
# Usage: controls_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool python3
start_xvfb 400
store=$(mktemp -d)
cleanup() { kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

frames=2700
start_recorded_game 1 "$frames" controls
xdotool mousemove "$cx" "$cy"
sleep 1

# 1. The fast drop held through a landing and on, six times: the old fault showed only when the
# gravity step between two fast-drop steps made the landing, which is down to the frame.
for _ in $(seq 6); do
  xdotool keydown space
  sleep 1.3
  xdotool keyup space
  sleep 0.2
done

# 2. Paused: arrows, hold, hard drop, rotate, the fast drop and a mouse swipe; then on again with
# the arrow still down, and let go.
xdotool key p
sleep 0.3
xdotool key Left key Right key c key x key Up
xdotool keydown space
sleep 0.2
xdotool keyup space
xdotool mousedown 1 mousemove $((cx + 60)) "$cy" mousemove $((cx + 150)) "$cy" mouseup 1
xdotool keydown Right
sleep 0.3
xdotool key p
sleep 0.5
xdotool keyup Right
sleep 0.3

# 3. Pause presses while a held arrow repeats against the wall: 24 times pause and go on.
for i in $(seq 24); do
  xdotool keydown Left
  sleep "0.$((25 + i % 7 * 4))"
  xdotool key p
  sleep 0.05
  xdotool keyup Left
  xdotool key p
  sleep 0.1
done
wait "$game"

replay=$(head -1 "$out/controls-recording.txt" | sed 's/.*replay with: cellfall //')
# shellcheck disable=SC2086
"$bin" $replay --frames "$frames" --dump "$out/controls-headless.json" --trace "$out/controls-trace.jsonl"
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
window = json.load(open(out + "/controls-window.json"))
replayed = json.load(open(out + "/controls-headless.json"))
window["log"] = [l for l in window["log"] if not l.startswith("desktop: ")]
if window != replayed:
    sys.exit("FAIL: the replay did not reach the window's state: " + ", ".join(k for k in window if window[k] != replayed.get(k)))

keys = []
for line in open(out + "/controls-recording.txt"):
    w = line.split()
    if len(w) == 4 and w[1] == "key":
        keys.append((int(w[0]), w[2], w[3]))
trace = [json.loads(l) for l in open(out + "/controls-trace.jsonl")]
paused = {t["frame"] - 1: t["game"]["paused"] for t in trace}  # state after each frame
# Every sound once, from the frame that played it (the dump's list starts anew at a scene load).
sounds = [x for t in trace for x in t["sounds"] if x["frame"] == t["frame"] - 1]
def frames_of(clip, lo, hi):
    return [s["frame"] for s in sounds if s["clip"] == clip and lo <= s["frame"] < hi]
fail = []

# 1. No fast-drop step after the first landing of each hold while Space stayed down.
downs = [f for f, k, d in keys if k == "Space" and d == "down"][:6]
for down in downs:
    up = next(f for f, k, d in keys if k == "Space" and d == "up" and f >= down)
    landed = frames_of("dropSound", down, up + 1)
    steps = frames_of("movedownSound", down, up + 1)
    print("fast drop held frames %d-%d: %d steps, landings at %s" % (down, up, len(steps), landed))
    if not landed:
        fail.append("the fast drop held at %d landed nothing" % down)
    elif any(f > landed[0] for f in steps):
        fail.append("the fast drop went on after the landing at %d: steps at %s" % (landed[0], [f for f in steps if f > landed[0]]))

# 2. From the first pause to 30 frames after it ended, nothing moved, held, turned or dropped.
p_downs = [f for f, k, d in keys if k == "P" and d == "down"]
start = p_downs[0]
end = next(f for f in sorted(paused) if f > start and not paused[f])
moved = [(s["clip"], s["frame"]) for s in sounds if start <= s["frame"] <= end + 30 and s["clip"] != "gameOverSound"]
before = next(t for t in trace if t["frame"] == start + 1)["game"]
after = next(t for t in trace if t["frame"] == end + 30)["game"]
print("paused frames %d-%d; sounds meanwhile and after: %s" % (start, end, moved))
if moved:
    fail.append("the game acted while paused or just after: %s" % moved)
if [c[0] for c in before["active"]["cells"]] != [c[0] for c in after["active"]["cells"]] or before["hold"] != after["hold"]:
    fail.append("the piece moved sideways or was held: %s -> %s" % (before["active"]["cells"], after["active"]["cells"]))

# 3. Every later pause press toggled the pause, once.
later = p_downs[2:]
toggles = sum(1 for f in range(later[0], max(paused) + 1) if f - 1 in paused and paused[f] != paused[f - 1])
print("pause presses while an arrow repeated or while paused: %d, pause toggles: %d" % (len(later), toggles))
if toggles != len(later):
    fail.append("%d of %d pause presses were lost" % (len(later) - toggles, len(later)))
if fail:
    sys.exit("FAIL: " + "; ".join(fail))
print("PASS")
PY
