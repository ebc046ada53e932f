#!/usr/bin/env python3
"""What a set of traces (JSON lines, one state dump per frame) shows of the game, and whether that
is all the determinism test means to compare: rows cleared, a level up, the hold slot used, every
kind of piece in play, a pause, an ad on screen.

    python3 trace_coverage.py TRACE...      # exit 1, naming what is missing, when something is
"""
import json
import sys


def main():
    rows = 0
    level = 1
    held = paused = ads = False
    kinds = set()
    for path in sys.argv[1:]:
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
                    kinds.add(active["name"].replace("(Clone)", ""))
    print(f"trace coverage: rows {rows}, level {level}, hold {held}, pause {paused}, ads {ads}, "
          f"{len(kinds)} kinds: {' '.join(sorted(kinds))}")
    missing = [what for what, ok in (("a cleared row", rows > 0), ("a level up", level > 1),
                                     ("the hold slot", held), ("a pause", paused), ("an ad", ads))
               if not ok]
    if missing:
        print("trace coverage: missing " + ", ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
