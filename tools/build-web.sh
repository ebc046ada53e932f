#!/usr/bin/env bash
# Builds the browser version into build/web/site (the page, its module, manifest, icons and
# service worker): the SDL libraries for WebAssembly come from tools/build-web-deps.sh's cache
# (built there on the first run, about five minutes). Serve the site with tools/serve_web.py.
set -euo pipefail
cd "$(dirname "$0")/.."
CELLFALL_WEB_DEPS=$(bash tools/build-web-deps.sh)
export CELLFALL_WEB_DEPS
cmake --preset web >/dev/null
cmake --build --preset web -j "${JOBS:-$(nproc)}"
echo "site: $PWD/build/web/site"
