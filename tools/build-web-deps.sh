#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer) for WebAssembly from Debian's own source packages, once, into a cache folder outside
# the clone, and prints that folder. A later run with the same versions, flags and compiler finds
# the folder and builds nothing.
#
#   bash tools/build-web-deps.sh            # prints e.g. ~/.cache/cellfall-web-deps/3f9c.../
#
# The versions are pinned: apt-get source fetches exactly these and checks every file against
# the signed archive index, so nothing unverified is compiled. Needs the emscripten package and a
# deb-src entry for bookworm (tools/install-deps.sh installs both). Set CELLFALL_WEB_DEPS_CACHE to
# build somewhere else; everything but the last line of output goes to standard error.
set -euo pipefail

command -v emcmake >/dev/null || { echo "build-web-deps: emcmake not found; install the Debian package 'emscripten' (bash tools/install-deps.sh)" >&2; exit 1; }
# shellcheck source=tools/sdl-source-deps.sh
source "$(dirname "${BASH_SOURCE[0]}")/sdl-source-deps.sh"

# The key covers everything that changes the result: versions, compiler and this script (with
# every option). Release builds: -O3, no asserts. CMAKE_C_FLAGS is not set: the toolchain's own
# would be lost with it.
deps_open build-web-deps "${CELLFALL_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cellfall-web-deps}" \
  "$(emcc --version 2>/dev/null | head -n 1; cat "${BASH_SOURCE[0]}")"
# SDL2 for the browser: everything SDL has there (the page is its only video and audio device).
deps_build_all emcmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
deps_close SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype
