#!/usr/bin/env bash
# Builds the C libraries the desktop game links (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer) as static libraries from Debian's own pinned source packages, once, into a cache
# folder outside the clone, and prints that folder. A later run with the same versions, flags and
# compiler finds the folder and builds nothing. The CMake configure step asks it for the folder
# (--folder); when the folder is not built yet, the build builds it first thing, while the game's
# own sources that do not need SDL compile beside it (every preset links the same libraries, the
# ones that ship). Run it by hand to build them ahead.
#
#   bash tools/build-desktop-deps.sh           # prints e.g. ~/.cache/cellfall-desktop-deps/3f9c.../
#   bash tools/build-desktop-deps.sh --folder  # prints where they are or will be; builds nothing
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
# Not built yet, and the sources can be fetched.
if [ "${1:-}" = --folder ]; then
  echo "$DEPS_PREFIX"
  exit 0
fi
# Ninja makes the folders of the files it waits for (lib/, include/SDL2/) before it runs this;
# the finished build moves in whole, so empty folders go (never a file: another build's).
[ ! -d "$DEPS_PREFIX" ] || find "$DEPS_PREFIX" -depth -type d -empty -delete

# The five builds run side by side as far as each needs the ones before it: SDL2 and FreeType at
# once (SDL2's configure, about ten seconds on one core, runs while FreeType compiles), then the
# three companions, SDL2_ttf once both are in. deps_build_all names them in order; each call
# here starts one in the background instead, waiting for what it needs to be installed first.
eval "deps_build_in_turn() $(declare -f deps_build | tail -n +2)"
# SDL2_image reads PNG (the game's pictures) and BMP (the tests' own) here: none of its other
# formats' loaders.
deps_started=()
deps_build() {
  local name=${2%%=*} need
  local -a needs=(libsdl2) own=()
  case $name in
    libsdl2 | freetype) needs=() ;;
    libsdl2-ttf) needs=(libsdl2 freetype) ;;
    libsdl2-image)
      for need in GIF LBM PCX PNM QOI SVG TGA XCF XPM XV; do own+=("-DSDL2IMAGE_$need=OFF"); done ;;
  esac
  (
    # However it ends, the builds that need this one learn of it.
    trap '[ -e "$DEPS_WORK/$name.installed" ] || touch "$DEPS_WORK/$name.failed"' EXIT
    for need in "${needs[@]}"; do
      until [ -e "$DEPS_WORK/$need.installed" ]; do
        [ ! -e "$DEPS_WORK/$need.failed" ] || exit 1
        sleep 0.2
      done
    done
    deps_build_in_turn "$@" "${own[@]}"
    touch "$DEPS_WORK/$name.installed"
  ) &
  deps_started+=($!)
}
# Every build ends (one whose library failed before it stops at once); then any failure ends the
# script, its message already on standard error.
deps_wait_all() {
  local pid failed=0
  for pid in "${deps_started[@]}"; do
    wait "$pid" || failed=1
  done
  ((failed == 0)) || deps_die "the libraries were not built (the message above says which and why)"
}

# Position-independent code: the game is linked as a PIE. The sound servers the game never opens
# (JACK, sndio, NAS, aRts, ESD, OSS) and libsamplerate are left out, and so is D-Bus (with it the
# input methods, which a game without text entry does not use; loading libdbus pulls in systemd's
# library and its compressors at every start). So are the parts of SDL2 the game never calls
# (haptic, power, sensor, locale and misc fall back to SDL's stubs), the video drivers a desktop
# window does not use (KMS/DRM for the console, Vulkan, offscreen, Raspberry Pi, Vivante) and the
# disk-writer sound driver. X11, Wayland, ALSA, PulseAudio, the pads (with HIDAPI) and the dummy
# video and sound drivers the tests use are kept; the rest is loaded on first use.
DEPS_COMMON_OPTIONS=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON)
deps_build_all "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=ON -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_NAS=OFF -DSDL_ARTS=OFF -DSDL_ESD=OFF \
  -DSDL_LIBSAMPLERATE=OFF -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_RPATH=OFF -DSDL_OSS=OFF -DSDL_DISKAUDIO=OFF \
  -DSDL_HAPTIC=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_KMSDRM=OFF -DSDL_VULKAN=OFF -DSDL_OFFSCREEN=OFF -DSDL_RPI=OFF -DSDL_VIVANTE=OFF
deps_wait_all
deps_close SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype
