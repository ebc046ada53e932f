#!/usr/bin/env python3
"""Lays out the browser build's site: the page's files, the game's module, the icons, the service
worker with the list of every file and a version made from their contents, and a Brotli and a
gzip copy of every file worth compressing, for a server that sends those to a browser that asks
(tools/serve_web.py does; docs/web.md shows the same for a static host).

    python3 tools/make_web_site.py PAGE_DIR MODULE_DIR ICONS_DIR SITE_DIR

PAGE_DIR holds index.html, the page's scripts, the manifest and the sw.js template; MODULE_DIR the
built cellfall.js, cellfall.wasm and cellfall.data; ICONS_DIR the site's icons (platform/web/icons,
drawn by tools/make_sprites.py). SITE_DIR is made anew.
"""
import gzip
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

MODULE_FILES = ["cellfall.js", "cellfall.wasm", "cellfall.data"]
ICONS = ["cellfall-192.png", "cellfall-512.png", "cellfall-maskable-512.png"]
# PNGs and the OGG sounds inside the data are compressed already; text and code are not.
COMPRESSED_KINDS = {".html", ".js", ".wasm", ".data", ".webmanifest"}


def fail(message):
    print(f"make_web_site: {message}", file=sys.stderr)
    sys.exit(2)


def compress(path):
    """path.br (Brotli, best) and path.gz (gzip -9) beside path, each kept only if smaller."""
    data = path.read_bytes()
    br = path.with_name(path.name + ".br")
    try:
        done = subprocess.run(["brotli", "--best", "--force", f"--output={br}", str(path)],
                              capture_output=True, text=True)
    except FileNotFoundError:
        fail("brotli not found; install the Debian package 'brotli' (bash tools/install-deps.sh)")
    if done.returncode != 0:
        fail(f"{path}: brotli failed: {done.stderr.strip()}")
    gz = path.with_name(path.name + ".gz")
    # mtime 0: the same input gives the same bytes, whenever it is built.
    gz.write_bytes(gzip.compress(data, compresslevel=9, mtime=0))
    for packed in (br, gz):
        if packed.stat().st_size >= len(data):
            packed.unlink()


def main():
    if len(sys.argv) != 5:
        fail("usage: make_web_site.py PAGE_DIR MODULE_DIR ICONS_DIR SITE_DIR")
    page, module, icons, site = (Path(a) for a in sys.argv[1:])
    if site.exists():
        shutil.rmtree(site)
    (site / "icons").mkdir(parents=True)
    for f in sorted(page.iterdir()):
        if f.name not in ("sw.js", "loader.js"):
            shutil.copy2(f, site / f.name)
    for name in MODULE_FILES:
        if not (module / name).is_file():
            fail(f"{module / name}: missing; build the cellfall_web target first")
        shutil.copy2(module / name, site / name)
    for name in ICONS:
        if not (icons / name).is_file():
            fail(f"{icons / name}: missing; run python3 tools/make_sprites.py")
        shutil.copy2(icons / name, site / "icons" / name)
    # The loader checks every download against the size it was built with.
    sizes = {name: (site / name).stat().st_size for name in MODULE_FILES}
    loader = (page / "loader.js").read_text()
    if "@SIZES@" not in loader:
        fail(f"{page / 'loader.js'}: no @SIZES@ to fill in")
    (site / "loader.js").write_text(loader.replace("@SIZES@", json.dumps(sizes, sort_keys=True)))

    files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    template = (page / "sw.js").read_text()
    worker = template.replace("@VERSION@", digest.hexdigest()[:16]).replace(
        "@FILES@", json.dumps(["./"] + files))
    (site / "sw.js").write_text(worker)
    for name in files + ["sw.js"]:
        if Path(name).suffix in COMPRESSED_KINDS:
            compress(site / name)


if __name__ == "__main__":
    main()
