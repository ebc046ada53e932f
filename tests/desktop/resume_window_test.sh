#!/usr/bin/env bash
# A game in play outlives its window. Played with real keys and closed mid-game, the next start
# shows the same game (board, piece, queue, hold, score, timers), paused; continued and then
# killed (a crash), the start after that brings back the game as last written, paused again.
# Screenshots of the game brought back.
# Usage: resume_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo xdotool import python3

fail() { echo "FAIL: $*"; exit 1; }
window_test_scratch
start_xvfb 200
store="$work/store"
record="$store/game-in-progress.txt"

shot() { import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/$1.png"; }
key() { xdotool key --window "$win" "$@"; }

# The lesson is done, so the game is the game alone.
start_store_window first --scene Game --seed 21 --set-store lesson_done=1
key Left Left
sleep 0.4
key x
sleep 0.8
key Right c
sleep 0.6
key x
sleep 0.5
close_store_window
[ -f "$record" ] || fail "closing the window mid-game wrote no record of the game"

start_store_window second
shot resumed-paused
close_store_window
python3 - "$out/first.json" "$out/second.json" <<'PY' || fail "the game brought back is not the one left (see first.json, second.json)"
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
assert b["scene"] == "Game", b["scene"]
assert b["game"]["paused"] is True and b["timeScale"] == 0, (b["game"]["paused"], b["timeScale"])
ga, gb = dict(a["game"]), dict(b["game"])
ga.pop("paused"), gb.pop("paused")
for k in ga:
    if ga[k] != gb[k]:
        print("differs:", k, ga[k], gb[k])
assert ga == gb
assert a["game"]["hold"]["name"], "the test's hold press did not reach the game"
assert any("#" in row for row in a["game"]["grid"]), "no piece landed in the first run"
print("brought back: score", gb["score"], "hold", gb["hold"]["name"], "queue", gb["queue"])
PY

# Continued, moved, and killed with no chance to write: the last timed write (a second after
# the input) is what comes back.
start_store_window third
key p
sleep 0.3
key Left x
sleep 2.5
kill -KILL "$game"
wait "$game" 2>/dev/null || true
game=""
start_store_window fourth
shot resumed-after-crash
close_store_window
python3 - "$out/second.json" "$out/fourth.json" <<'PY' || fail "the game did not come back after the crash (see fourth.json)"
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
assert b["scene"] == "Game", b["scene"]
assert b["game"]["paused"] is True, b["game"]["paused"]
brought = [l for l in b["log"] if l.startswith("game in progress: brought back")]
assert brought, b["log"]
landed = lambda d: sum(row.count("#") for row in d["game"]["grid"])
assert landed(b) > landed(a), "the piece dropped before the crash is not on the board"
print(brought[-1])
PY
echo "PASS: the game came back after a close and after a crash; screenshots in $out"
