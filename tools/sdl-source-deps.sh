# Sourced by tools/build-web-deps.sh and tools/build-desktop-deps.sh: fetches SDL2, FreeType and
# SDL2's companions from Debian's pinned source packages and builds them as static libraries,
# once per set of versions, flags and compiler, into a cache folder outside the clone.
#
# apt-get source fetches exactly the pinned versions and checks every file against the signed
# archive index, so nothing unverified is compiled. apt-get source needs a deb-src entry for
# bookworm, which tools/install-deps.sh adds (deps_add_deb_src).
#
#   deps_open NAME CACHE-FOLDER KEY-TEXT   # prints the folder and exits when it is already built
#   deps_build_all CMAKE-WRAPPER SDL2-CMAKE-OPTIONS...   (wrapper: emcmake, or "" for none)
#   deps_close LIB...                      # checks lib/libLIB.a for each, publishes, prints it

# source package = version, in the order they are built (each finds the ones before it).
DEPS_PACKAGES=(
  "libsdl2=2.26.5+dfsg-1"
  "freetype=2.12.1+dfsg-5+deb12u4"
  "libsdl2-image=2.6.3+dfsg-1"
  "libsdl2-ttf=2.20.1+dfsg-2"
  "libsdl2-mixer=2.6.2+dfsg-2"
)

DEPS_NAME=deps
# Options given to every one of the builds (set by the caller before deps_build_all).
DEPS_COMMON_OPTIONS=()

deps_die() { echo "$DEPS_NAME: $*" >&2; exit 1; }

# deps_open NAME CACHE-ROOT KEY-TEXT: the key covers the versions, KEY-TEXT (the compiler and the
# calling script with every option) and this file.
deps_open() {
  DEPS_NAME=$1
  command -v dpkg-source >/dev/null || deps_die "dpkg-source not found; install the Debian package 'dpkg-dev' (bash tools/install-deps.sh)"
  local key
  key=$( { printf '%s\n' "${DEPS_PACKAGES[@]}" "$3"; cat "${BASH_SOURCE[0]}"; } | sha256sum | cut -c1-16)
  DEPS_CACHE=$2
  DEPS_PREFIX="$DEPS_CACHE/$key"
  if [ -f "$DEPS_PREFIX/.complete" ]; then
    echo "$DEPS_PREFIX"
    exit 0
  fi
  deps_have_deb_src ||
    deps_die "apt-get cannot find the source of ${DEPS_PACKAGES[0]}: no deb-src entry for bookworm? (bash tools/install-deps.sh adds one)"
  mkdir -p "$DEPS_CACHE"
  DEPS_WORK=$(mktemp -d "$DEPS_CACHE/.build.XXXXXX")
  trap 'rm -rf "$DEPS_WORK"' EXIT
  DEPS_STAGE="$DEPS_WORK/prefix"
  mkdir -p "$DEPS_STAGE"
}

# apt-get source finds the pinned packages only with a deb-src entry for bookworm: asked of
# apt-get itself, or (deps_lists_deb_src, which runs nothing but apt-config) read from the source
# lists apt's configuration names.
deps_have_deb_src() { apt-get source --print-uris -qq "${DEPS_PACKAGES[0]}" >/dev/null 2>&1; }
deps_source_lists() {
  local list="" parts=""
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  DEPS_SOURCE_LIST=${list:-/etc/apt/sources.list}
  DEPS_SOURCE_PARTS=${parts:-/etc/apt/sources.list.d/}
}
deps_lists_deb_src() {
  deps_source_lists
  grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' "$DEPS_SOURCE_LIST" "$DEPS_SOURCE_PARTS"*.list \
    "$DEPS_SOURCE_PARTS"*.sources
}
# Adds one, as root, signed by Debian's archive key like the binary entries.
deps_add_deb_src() {
  deps_source_lists
  cat >"${DEPS_SOURCE_PARTS}cellfall-deb-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get -o DPkg::Lock::Timeout=900 update -qq >/dev/null
}

# deps_unpack NAME=VERSION: fetches and checks the source package, prints its folder. As root,
# apt downloads as its own user _apt, which must be able to write where it downloads (or apt
# warns and downloads as root): a folder of _apt's own under /tmp, unpacked there and moved.
deps_unpack() {
  local dir="$DEPS_WORK/src/${1%%=*}" fetch
  mkdir -p "$dir"
  fetch=$dir
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    fetch=$(mktemp -d "${TMPDIR:-/tmp}/cellfall-source.XXXXXX")
    chown _apt "$fetch"
  fi
  local log="$DEPS_WORK/${1%%=*}.fetch.log"
  if ! (cd "$fetch" && apt-get source -qq --only-source "$1") >"$log" 2>&1; then
    [ "$fetch" = "$dir" ] || rm -rf "$fetch"
    cat "$log" >&2
    deps_die "apt-get source $1 failed (its output above)"
  fi
  if [ "$fetch" != "$dir" ]; then
    find "$fetch" -mindepth 1 -maxdepth 1 -type d -exec mv -t "$dir" {} +
    rm -rf "$fetch"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# deps_build WRAPPER NAME=VERSION CMAKE-OPTIONS...
deps_build() {
  local wrapper=$1 spec=$2
  shift 2
  echo "$DEPS_NAME: building ${spec}" >&2
  local src log="$DEPS_WORK/${spec%%=*}.log"
  src=$(deps_unpack "$spec")
  $wrapper cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS_STAGE" \
    -DCMAKE_FIND_ROOT_PATH="$DEPS_STAGE" -DCMAKE_PREFIX_PATH="$DEPS_STAGE" \
    -DBUILD_SHARED_LIBS=OFF "${DEPS_COMMON_OPTIONS[@]}" "$@" >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; deps_die "configuring $spec failed (log above)"; }
  cmake --build "$src/_build" -j "${JOBS:-$(nproc)}" >>"$log" 2>&1 &&
    cmake --install "$src/_build" --prefix "$DEPS_STAGE" >>"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; deps_die "building $spec failed (log above)"; }
  mkdir -p "$DEPS_STAGE/share/build-logs" && cp "$log" "$DEPS_STAGE/share/build-logs/"
}

# deps_build_all WRAPPER SDL2-OPTIONS...: SDL2 with the caller's options, then FreeType and the
# companions with only what the game uses: PNG pictures (stb_image), WAV and OGG sounds (OGG
# through stb_vorbis), FreeType text without HarfBuzz, none of the other codecs' libraries.
deps_build_all() {
  local wrapper=$1
  shift
  deps_build "$wrapper" "${DEPS_PACKAGES[0]}" "$@"
  deps_build "$wrapper" "${DEPS_PACKAGES[1]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON
  deps_build "$wrapper" "${DEPS_PACKAGES[2]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
  deps_build "$wrapper" "${DEPS_PACKAGES[3]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
  deps_build "$wrapper" "${DEPS_PACKAGES[4]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
}

# deps_close LIB...: every library must be there; then the folder is published under its key.
deps_close() {
  local lib
  for lib in "$@"; do
    [ -f "$DEPS_STAGE/lib/lib$lib.a" ] || deps_die "lib$lib.a was not installed into $DEPS_STAGE"
  done
  touch "$DEPS_STAGE/.complete"
  # Another run may have finished the same key meanwhile: theirs is as good as ours.
  mv -T "$DEPS_STAGE" "$DEPS_PREFIX" 2>/dev/null || [ -f "$DEPS_PREFIX/.complete" ] || deps_die "cannot move the build into $DEPS_PREFIX"
  echo "$DEPS_PREFIX"
}
