#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or with sudo), builds the debug
# and the ASan+UBSan presets and runs every test in both (the window test under Xvfb in the debug
# build), builds the backends' shared code without SDL, then fuzzes each loader and parser briefly.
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
