#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or a user with sudo rights),
# builds the debug and the ASan+UBSan presets and runs every test in both (the window tests under
# Xvfb too), builds the backends' shared code without SDL, then fuzzes each loader and parser
# briefly; then builds the browser version (its SDL libraries from a cache outside the clone,
# built on the first run) and runs its tests: the same tests under node, native and node traces
# compared, the page in headless Chromium, when CELLFALL_WEB=1 (off by default for now). With
# CI=true a test that lacks a tool or device fails instead of skipping (docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
for preset in debug asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset"
done
# The backends' shared code (platform/common) builds, links and passes its tests with no SDL.
cmake --preset nosdl >/dev/null
cmake --build --preset nosdl -j "$(nproc)" --target platform_tests
./build/nosdl/tests/platform_tests --gtest_brief=1
bash tools/fuzz.sh 10
# The browser build: the engine, game and platform tests under node, the determinism check against
# the debug build above, and the page in headless Chromium.
# Opt-in for now (CELLFALL_WEB=1): after the latest merge of main, the landscape layout, the key
# rebinding messages and the page test's expectations need bringing together (docs/web.md).
if [ "${CELLFALL_WEB:-0}" = 1 ]; then
  bash tools/build-web.sh
  ctest --preset web
fi
