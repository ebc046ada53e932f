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

# source package = version, in the order they are built (each finds the ones before it).
PACKAGES=(
  "libsdl2=2.26.5+dfsg-1"
  "freetype=2.12.1+dfsg-5+deb12u4"
  "libsdl2-image=2.6.3+dfsg-1"
  "libsdl2-ttf=2.20.1+dfsg-2"
  "libsdl2-mixer=2.6.2+dfsg-2"
)
JOBS=${JOBS:-8}

die() { echo "build-web-deps: $*" >&2; exit 1; }
command -v emcmake >/dev/null || die "emcmake not found; install the Debian package 'emscripten' (bash tools/install-deps.sh)"
command -v dpkg-source >/dev/null || die "dpkg-source not found; install the Debian package 'dpkg-dev'"

SCRIPT="${BASH_SOURCE[0]}"
EMCC_VERSION=$(emcc --version 2>/dev/null | head -n 1)
# The key covers everything that changes the result: versions, compiler and this script (with
# every option). Release builds: -O3, no asserts. CMAKE_C_FLAGS is not set: the toolchain's own
# would be lost with it.
KEY=$( { printf '%s\n' "${PACKAGES[@]}" "$EMCC_VERSION"; cat "$SCRIPT"; } | sha256sum | cut -c1-16)
CACHE_ROOT=${CELLFALL_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cellfall-web-deps}
PREFIX="$CACHE_ROOT/$KEY"
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

# apt-get source needs a deb-src entry for bookworm (tools/install-deps.sh adds one).
apt-get source --print-uris -qq "${PACKAGES[0]}" >/dev/null 2>&1 ||
  die "apt-get cannot find the source of ${PACKAGES[0]}: no deb-src entry for bookworm? (bash tools/install-deps.sh adds one)"

mkdir -p "$CACHE_ROOT"
WORK=$(mktemp -d "$CACHE_ROOT/.build.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
STAGE="$WORK/prefix"
mkdir -p "$STAGE"

# unpack NAME=VERSION: fetches and checks the source package, prints its folder
unpack() {
  local dir="$WORK/src/${1%%=*}"
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq --only-source "$1" >&2) || die "apt-get source $1 failed"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# build NAME=VERSION CMAKE-OPTIONS...
build() {
  local spec=$1
  shift
  echo "build-web-deps: building ${spec}" >&2
  local src
  src=$(unpack "$spec")
  emcmake cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$STAGE" \
    -DCMAKE_FIND_ROOT_PATH="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$WORK/${spec%%=*}.log" 2>&1 ||
    { tail -n 30 "$WORK/${spec%%=*}.log" >&2; die "configuring $spec failed"; }
  cmake --build "$src/_build" -j "$JOBS" >>"$WORK/${spec%%=*}.log" 2>&1 &&
    cmake --install "$src/_build" --prefix "$STAGE" >>"$WORK/${spec%%=*}.log" 2>&1 ||
    { tail -n 30 "$WORK/${spec%%=*}.log" >&2; die "building $spec failed"; }
}

build "${PACKAGES[0]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build "${PACKAGES[1]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON
build "${PACKAGES[2]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build "${PACKAGES[3]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
build "${PACKAGES[4]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON

for lib in SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype; do
  [ -f "$STAGE/lib/lib$lib.a" ] || die "lib$lib.a was not installed into $STAGE"
done
touch "$STAGE/.complete"
# Another run may have finished the same key meanwhile: theirs is as good as ours.
mv -T "$STAGE" "$PREFIX" 2>/dev/null || [ -f "$PREFIX/.complete" ] || die "cannot move the build into $PREFIX"
echo "$PREFIX"
