#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root or with sudo), builds the debug
# and the ASan+UBSan presets and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
for preset in debug asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset"
done
