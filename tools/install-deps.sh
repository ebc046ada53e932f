#!/usr/bin/env bash
# Installs the Debian 12 packages cellfall needs to build, run and test. Skips what is there.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git
      nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev fonts-dejavu-core
      xvfb xauth x11-utils xdotool imagemagick clang libclang-rt-14-dev valgrind time)
# The browser build and its tests: Debian's emscripten (and dpkg-dev, for tools/build-web-deps.sh
# to unpack the SDL source packages), Chromium for the page tests, vorbis-tools for the web's OGG
# sounds, and npm for puppeteer-core (pinned in tests/web/package-lock.json). A node that came
# with its own npm keeps it. CELLFALL_NO_WEB=1 leaves this group out.
if [ "${CELLFALL_NO_WEB:-0}" != 1 ]; then
  pkgs+=(emscripten dpkg-dev chromium vorbis-tools)
  command -v npm >/dev/null || pkgs+=(npm)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${CELLFALL_NO_WEB:-0}" != 1 ]; then
  # Exactly the locked versions; no install scripts run (puppeteer-core needs none).
  web_tests="$(dirname "$0")/../tests/web"
  if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
     [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
    (cd "$web_tests" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  fi
fi
