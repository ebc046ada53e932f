#!/usr/bin/env bash
# Runs page_test.mjs, or the test file named third (the site in headless Chromium), after checking
# what it needs: without
# Chromium or the locked node packages it skips (exit 77), except in CI (CI=true), where it fails.
# Usage: page_test.sh SITE_DIR SCREENSHOT_DIR [TEST_FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
missing=""
[ -x "$chromium" ] || missing="$chromium (apt-get install chromium)"
[ -d "$here/node_modules/puppeteer-core" ] || missing="puppeteer-core (bash tools/install-deps.sh)"
[ -f "$1/index.html" ] || missing="$1/index.html (build the web preset)"
if [ -n "$missing" ]; then
  echo "page_test: $missing not found"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
cd "$here"
CELLFALL_SITE=$1 CELLFALL_SHOTS=$2 CHROMIUM=$chromium exec node --test "${3:-page_test.mjs}"
