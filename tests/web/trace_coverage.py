#!/usr/bin/env python3
"""What a set of traces (JSON lines, one state dump per frame) shows of the game, and whether that
is all the determinism test means to compare: rows cleared, a level up, the hold slot used, every
kind of piece the game deals in play and walked (its cell stepped round),
a pause, an ad on screen.

    python3 trace_coverage.py TRACE...      # exit 1, naming what is missing, when something is

The kinds dealt are the game scene's spawner's (assets/scenes/Game.json).
"""
import json
import os
import sys

GAME_SCENE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "scenes", "Game.json")


def dealt_kinds(scene_file):
    """The kinds the spawner deals, from the scene's "allShapes" list ("@ShapeI", ...)."""
    def find(o):
        if isinstance(o, dict):
            if isinstance(o.get("allShapes"), list):
                return o["allShapes"]
            o = list(o.values())
        if isinstance(o, list):
            for v in o:
                found = find(v)
                if found is not None:
                    return found
        return None
    with open(scene_file) as f:
        shapes = find(json.load(f))
    if not shapes:
        sys.exit(f"trace coverage: {scene_file}: no spawner's allShapes list")
    return {s.lstrip("@") for s in shapes}


def main():
    rows = 0
    level = 1
    held = paused = ads = False
    kinds = set()
    walked = set()
    for path in sys.argv[1:]:
        last = None  # the active piece of the frame before: (name, state letter)
        with open(path) as f:
            for line in f:
                d = json.loads(line)
                if (d.get("ads") or {}).get("onScreen"):
                    ads = True
                g = d.get("game") or {}
                rows = max(rows, g.get("completedRows") or 0)
                level = max(level, g.get("level") or 1)
                held = held or bool((g.get("hold") or {}).get("name"))
                paused = paused or bool(g.get("paused"))
                active = g.get("active") or {}
                if active.get("name"):
                    kind = active["name"].replace("(Clone)", "")
                    kinds.add(kind)
                    # A step of the walking cell changes the piece's state letter.
                    now = (active["name"], active.get("state"))
                    if last and last[0] == now[0] and last[1] != now[1]:
                        walked.add(kind)
                    last = now
                else:
                    last = None  # the active piece of the frame before: (name, state letter)
    print(f"trace coverage: rows {rows}, level {level}, hold {held}, pause {paused}, ads {ads}, "
          f"{len(kinds)} kinds: {' '.join(sorted(kinds))}")
    dealt = dealt_kinds(GAME_SCENE)
    print(f"trace coverage: {len(walked & dealt)} of the {len(dealt)} kinds dealt walked")
    missing = [what for what, ok in (("a cleared row", rows > 0), ("a level up", level > 1),
                                     ("the hold slot", held), ("a pause", paused), ("an ad", ads))
               if not ok]
    missing += [f"{k} in play" for k in sorted(dealt - kinds)]
    missing += [f"{k} walked" for k in sorted(dealt - walked)]
    if missing:
        print("trace coverage: missing " + ", ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
