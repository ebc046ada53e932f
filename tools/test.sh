#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or a user with sudo rights),
# builds the debug and the ASan+UBSan presets and runs every test in both (the window tests under
# Xvfb too), builds the backends' shared code without SDL, then fuzzes each loader and parser
# briefly. Meanwhile the browser version builds in the background (its SDL libraries from a cache
# outside the clone, built on the first run); its tests run last: the same tests under node, native
# and node traces compared, the page in headless Chromium. CELLFALL_NO_WEB=1 leaves the browser
# out. With CI=true a test that lacks a tool or device fails instead of skipping (docs/testing.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh tests
web=1
[ "${CELLFALL_NO_WEB:-0}" = 1 ] && web=0
web_log=build/web-build.log
if ((web)); then
  mkdir -p build
  # In a process group of its own, so that a native stage that fails stops it with everything it started.
  setsid bash tools/build-web.sh >"$web_log" 2>&1 &
  web_build=$!
  trap 'kill -- -"$web_build" 2>/dev/null || true' EXIT
  echo "test.sh: the browser build runs in the background (log: $web_log)"
fi
for preset in debug asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
# The backends' shared code (platform/common) builds, links and passes its tests with no SDL.
cmake --preset nosdl >/dev/null
cmake --build --preset nosdl -j "$(nproc)" --target platform_tests
./build/nosdl/tests/platform_tests --gtest_brief=1
bash tools/fuzz.sh 10
# The browser build: the engine, game and platform tests under node, the determinism check against
# the debug build above, and the page in headless Chromium.
if ((web)); then
  if ! wait "$web_build"; then
    cat "$web_log"
    echo "test.sh: the browser build failed (log above: $web_log)" >&2
    exit 1
  fi
  trap - EXIT
  tail -n 1 "$web_log"
  ctest --preset web -j "$(nproc)"
fi
