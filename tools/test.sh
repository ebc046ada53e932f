#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or a user with sudo rights),
# builds the debug and the ASan+UBSan presets and runs every test in both (the window tests under
# Xvfb too), builds the backends' shared code without SDL, then fuzzes each loader and parser
# briefly. With CI=true a test that lacks a tool or device fails instead of skipping
# (docs/testing.md).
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
