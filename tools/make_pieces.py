#!/usr/bin/env python3
"""Writes the seventeen piece templates (assets/pieces/Shape*.json).

Cells are (x, y) offsets from the piece's pivot. The layout fits the rotation tables: the
reference cell stands at the place its first state letter names, and the pivot sits where the
tables' guards on the piece's x and y keep every walk on the board (see assets/pieces/README.md).
Run from the repository root: python3 tools/make_pieces.py
"""
import json
import os

# kind: (rt1, rt2, rt3, rt4 or None, reference cell, first letter)
LAYOUT = {
    "ShapeA":    ((1, 0), (0, 0), (-1, 0), (0, 1), (0, -1), "a"),
    "ShapeF":    ((0, -1), (0, 0), (0, 1), (1, 1), (-1, 0), "a"),
    "ShapeH":    ((0, 0), (-1, 0), (-1, 1), None, (0, -1), "a"),
    "ShapeI":    ((0, -1), (0, 0), (0, 1), None, (0, 2), "a"),
    "ShapeI1":   ((0, -1), (-1, -1), None, None, (-2, -1), "c"),
    "ShapeI9":   ((0, -1), (0, 0), (0, 1), None, (0, 2), "e"),
    "ShapeJ":    ((0, -1), (0, 0), (0, 1), None, (1, 1), "a"),
    "ShapeL":    ((1, -1), (1, 0), (1, 1), None, (2, -1), "g"),
    "ShapeO":    ((0, -1), (0, 0), (1, 0), None, (1, -1), "a"),
    "ShapeR":    ((0, -1), (-1, -1), (0, 0), None, (1, 0), "f"),
    "ShapeRRRR": ((1, 0), (0, 0), (-1, 0), (0, 1), (0, -1), "a"),
    "ShapeS":    ((0, -1), (-1, -1), (0, 0), None, (1, 0), "a"),
    "ShapeT":    ((-1, 0), (0, 0), (1, 0), None, (0, -1), "a"),
    "ShapeU":    ((-1, 0), (0, 0), (1, 0), (1, 1), (-1, 1), "a"),
    "ShapeW":    ((0, -1), (0, 0), (-1, 0), (-1, 1), (1, -1), "a"),
    "ShapeY":    ((1, -1), (0, -1), (0, 0), (0, 1), (0, -2), "g"),
    "ShapeZ":    ((0, -1), (-1, 0), (0, 0), None, (1, -1), "a"),
}


# The reduced rotation's tables need other places for two kinds: ShapeL's anchor column on the
# pivot, and ShapeZ one row higher (its first row has no guard against row -1). ShapeU fits no
# placement there; its off-board steps are refused by the validity check after a step.
REDUCED = {
    "ShapeL": ((0, -1), (0, 0), (0, 1), None, (1, -1), "g"),
    "ShapeZ": ((0, 0), (-1, 1), (0, 1), None, (1, 0), "a"),
}


def cell(name, cid, offset, kind, extra=None):
    comps = [
        {"type": "SpriteRenderer", "sprite": "sprites/cell_" + kind, "order": 10},
        {"type": "Body"},
        {"type": "BoxCollider", "size": [1, 1]},
    ]
    if extra:
        comps.append(extra)
    return {"name": name, "id": cid, "tag": "block1", "position": list(offset), "components": comps}


def template(kind, layout=None, tid=None):
    rt1, rt2, rt3, rt4, ref, letter = (layout or LAYOUT)[kind]
    anchors = [("rt1", rt1), ("rt2", rt2), ("rt3", rt3), ("rt4", rt4)]
    cells = [cell("Ref", "ref", ref, kind, {"type": "Block", "activeblock": letter, "activeblock1": letter})]
    shape = {"type": "Shape", "rtobj": "@ref"}
    for name, off in anchors:
        if off is None:
            continue
        cells.append(cell(name.capitalize(), name, off, kind))
        shape[name + "obj"] = "@" + name
    xs = [c["position"][0] for c in cells]
    ys = [c["position"][1] for c in cells]
    # Centre the half-size piece in its preview or hold slot.
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    shape["queueOffset"] = [-0.5 * cx, -0.5 * cy, 0]
    shape["shapeobj"] = "@" + kind
    return {"id": tid or kind, "entity": {"name": kind, "id": kind, "components": [shape], "children": cells}}


def main():
    out = os.path.join("assets", "pieces")
    os.makedirs(out, exist_ok=True)
    for kind in LAYOUT:
        path = os.path.join(out, kind + ".json")
        with open(path, "w") as f:
            json.dump(template(kind), f, indent=1)
            f.write("\n")
        print("wrote", path)
    os.makedirs(os.path.join(out, "reduced"), exist_ok=True)
    for kind in REDUCED:
        path = os.path.join(out, "reduced", kind + ".json")
        with open(path, "w") as f:
            json.dump(template(kind, REDUCED, "Reduced" + kind), f, indent=1)
            f.write("\n")
        print("wrote", path)


if __name__ == "__main__":
    main()
