#!/usr/bin/env bash
# The files a desktop and a software centre read: the desktop entry and the AppStream metainfo
# pass their validators, the metainfo's newest release is the project's version, and the
# application icons are the sizes their folders claim.
# Usage: validate_test.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
src=$1
version=$2
source "$(dirname "$0")/../need_tools.sh"
need_tools desktop-file-validate appstreamcli python3
fail() { echo "FAIL: $*"; exit 1; }

desktop-file-validate "$src/packaging/cellfall.desktop" || fail "cellfall.desktop does not validate"
# --no-net: the check must not depend on the machine being online.
appstreamcli validate --no-net --pedantic "$src/packaging/org.cellfall.cellfall.metainfo.xml" ||
  fail "the metainfo does not validate"

python3 - "$src" "$version" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
src, version = sys.argv[1:3]
meta = ET.parse(src + "/packaging/org.cellfall.cellfall.metainfo.xml").getroot()
releases = [r.get("version") for r in meta.iter("release")]
if not releases or releases[0] != version:
    sys.exit("FAIL: the metainfo's newest release is %s, the project is %s" % (releases[:1], version))
launch = meta.find("launchable").text
if launch != "cellfall.desktop":
    sys.exit("FAIL: the metainfo launches %s" % launch)
for name, size in (("cellfall.png", 256), ("cellfall_48.png", 48)):
    with open(src + "/assets/icons/" + name, "rb") as fh:
        head = fh.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("FAIL: %s is not a PNG" % name)
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != (size, size):
        sys.exit("FAIL: %s is %dx%d, not %dx%d" % (name, w, h, size, size))
svg = ET.parse(src + "/assets/icons/cellfall.svg").getroot()
if svg.get("viewBox") != "0 0 256 256":
    sys.exit("FAIL: cellfall.svg is not square (viewBox %s)" % svg.get("viewBox"))
PY
echo "PASS"
