#!/usr/bin/env bash
# Builds the C libraries the desktop game links (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer) as static libraries from Debian's own pinned source packages, once, into a cache
# folder outside the clone, and prints that folder. A later run with the same versions, flags and
# compiler finds the folder and builds nothing. The CMake configure step runs it (every preset
# links the same libraries, the ones that ship); run it by hand to build them ahead.
#
#   bash tools/build-desktop-deps.sh        # prints e.g. ~/.cache/cellfall-desktop-deps/3f9c.../
#
# Why not Debian's shared SDL2_mixer/SDL2_image/SDL2_ttf: they link every codec they know
# (fluidsynth and glib, jack, sndfile, FLAC, mpg123, opus, tiff, jpeg, webp, harfbuzz), which
# the game never uses but every start loads and maps. Built here they carry PNG, WAV and OGG only.
# SDL2 itself loads X11, Wayland, ALSA and PulseAudio when it first needs them (dlopen), instead
# of linking them all at start.
#
# Needs dpkg-dev, a deb-src entry for bookworm and SDL2's build
# headers (libsdl2-dev brings them); tools/install-deps.sh installs them. Set
# CELLFALL_DESKTOP_DEPS_CACHE to build somewhere else; everything but the last line of output goes
# to standard error.
set -euo pipefail

# shellcheck source=tools/sdl-source-deps.sh
source "$(dirname "${BASH_SOURCE[0]}")/sdl-source-deps.sh"

command -v cc >/dev/null || deps_die "no C compiler; install the Debian package 'build-essential'"
deps_open build-desktop-deps "${CELLFALL_DESKTOP_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cellfall-desktop-deps}" \
  "$(cc --version 2>/dev/null | head -n 1; cat "${BASH_SOURCE[0]}")"
# Position-independent code: the game is linked as a PIE. The sound servers the game never opens
# (JACK, sndio, NAS, aRts, ESD) and libsamplerate are left out, and so is D-Bus (with it the
# input methods, which a game without text entry does not use; loading libdbus pulls in systemd's
# library and its compressors at every start). The rest is loaded on first use.
DEPS_COMMON_OPTIONS=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON)
deps_build_all "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=ON -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_NAS=OFF -DSDL_ARTS=OFF -DSDL_ESD=OFF \
  -DSDL_LIBSAMPLERATE=OFF -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_RPATH=OFF
deps_close SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype
