#!/usr/bin/env python3
"""Lays out the browser build's site: the page's files, the game's module, the icons, and the
service worker with the list of every file and a version made from their contents.

    python3 tools/make_web_site.py PAGE_DIR MODULE_DIR ICONS_DIR SITE_DIR

PAGE_DIR holds index.html, page.js, the manifest and the sw.js template; MODULE_DIR the built
cellfall.js, cellfall.wasm and cellfall.data; ICONS_DIR the game's icons (cellfall.png, 256 px). SITE_DIR is made anew.
"""
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

MODULE_FILES = ["cellfall.js", "cellfall.wasm", "cellfall.data"]


def fail(message):
    print(f"make_web_site: {message}", file=sys.stderr)
    sys.exit(2)


def make_icon(icons, size, target):
    """A square PNG of `size` pixels from the 256 px icon (this ImageMagick cannot read SVG)."""
    source = icons / "cellfall.png"
    done = subprocess.run(["convert", str(source), "-filter", "Lanczos", "-resize", f"{size}x{size}",
                           "-strip", str(target)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{source}: cannot make a {size} px icon: {done.stderr.strip()}")


def main():
    if len(sys.argv) != 5:
        fail("usage: make_web_site.py PAGE_DIR MODULE_DIR ICONS_DIR SITE_DIR")
    page, module, icons, site = (Path(a) for a in sys.argv[1:])
    if site.exists():
        shutil.rmtree(site)
    (site / "icons").mkdir(parents=True)
    for f in sorted(page.iterdir()):
        if f.name != "sw.js":
            shutil.copy2(f, site / f.name)
    for name in MODULE_FILES:
        if not (module / name).is_file():
            fail(f"{module / name}: missing; build the cellfall_web target first")
        shutil.copy2(module / name, site / name)
    for size in (192, 512):
        make_icon(icons, size, site / "icons" / f"cellfall-{size}.png")

    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    template = (page / "sw.js").read_text()
    worker = template.replace("@VERSION@", digest.hexdigest()[:16]).replace(
        "@FILES@", json.dumps(["./"] + files))
    (site / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
