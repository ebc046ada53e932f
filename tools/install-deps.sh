#!/usr/bin/env bash
# Installs the Debian 12 packages cellfall needs, in one of four sets; skips what is there.
#
#   bash tools/install-deps.sh          # play: build and play the desktop game
#   bash tools/install-deps.sh web      # play, and build the browser version (tools/build-web.sh)
#   bash tools/install-deps.sh package  # play, and make the Debian package (cpack -G DEB)
#   bash tools/install-deps.sh tests    # everything tools/test.sh, tools/fuzz.sh and bench/ use
#
# Run it as root, or as a user with sudo rights; a user without sudo is told how to run it as root.
# apt's own progress goes to a log file (its place is printed); only its errors reach the terminal.
set -euo pipefail
set_name=${1:-play}
case $set_name in
  play | web | package | tests) ;;
  *) echo "install-deps.sh: unknown set '$set_name' (play, web, package or tests)" >&2; exit 2 ;;
esac

# play: the compiler, CMake and Ninja, the JSON header, and what tools/build-desktop-deps.sh needs
# to build SDL2 and its companions from Debian's source packages (dpkg-dev to unpack them;
# libsdl2-dev brings the window system's and sound servers' headers SDL2's build looks for), the
# fontconfig header and the DejaVu font the game draws its text with. A build with
# -DCELLFALL_SYSTEM_SDL=ON also needs libsdl2-mixer-dev, libsdl2-ttf-dev and libsdl2-image-dev.
pkgs=(build-essential cmake ninja-build pkg-config dpkg-dev nlohmann-json3-dev
      libsdl2-dev libfontconfig-dev fonts-dejavu-core)
# web: Debian's emscripten (its node runs the build's tools), vorbis-tools for the page's OGG
# sounds, fonttools to cut the bundled fonts down, brotli to precompress the site, python3 for the
# site generator.
web_build=(emscripten python3 vorbis-tools fonttools brotli)
# package: file, which CPack's Debian generator needs to find the programs dpkg-shlibdeps reads.
package_tools=(file)
# tests: GoogleTest and Google Benchmark, the window tests' X server and tools, clang for the
# fuzzers, valgrind for the benchmarks' instruction counts, the validators of the desktop entry
# and the metainfo, lintian and fakeroot for the Debian package's test; and, unless
# CELLFALL_NO_WEB=1, the browser build with Chromium and npm for the page tests (puppeteer-core,
# pinned in tests/web/package-lock.json; a node that came with its own npm keeps it).
test_tools=(git python3 libgtest-dev libgmock-dev libbenchmark-dev
            xvfb xauth x11-utils xdotool imagemagick libx11-dev dbus-x11 clang libclang-rt-14-dev valgrind time
            appstream desktop-file-utils lintian fakeroot "${package_tools[@]}")
page_tests=0
case $set_name in
  web) pkgs+=("${web_build[@]}") ;;
  package) pkgs+=("${package_tools[@]}") ;;
  tests)
    pkgs+=("${test_tools[@]}")
    if [ "${CELLFALL_NO_WEB:-0}" != 1 ]; then
      page_tests=1
      pkgs+=("${web_build[@]}" chromium)
      command -v npm >/dev/null || pkgs+=(npm)
    fi ;;
esac

# The page tests' node packages: exactly the locked versions; no install scripts run
# (puppeteer-core needs none, and uses the system's Chromium). npm's summary line is left out;
# its errors go to standard error.
install_web_tests() {
  local dir="${BASH_SOURCE[0]%/*}/../tests/web"
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
  fi
}

as_root=()
need_root() {
  [ "$(id -u)" -eq 0 ] && return
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: $1 needs root, and sudo is not installed; run it as root: su -c 'bash $0 $set_name'" >&2
    exit 2
  fi
  as_root=(sudo)
}

# apt_quietly LOG ARGS...: apt-get with its output in LOG; on failure its error lines (or, when it
# printed none, the end of the log) and where the rest is.
apt_quietly() {
  local log=$1
  shift
  if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@" >"$log" 2>&1; then
    grep -E '^(E|Err):' "$log" >&2 || tail -n 20 "$log" >&2
    echo "install-deps.sh: apt-get $1 failed (all of its output: $log)" >&2
    exit 1
  fi
}

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  need_root "installing packages"
  log=$(mktemp "${TMPDIR:-/tmp}/cellfall-apt.XXXXXX")
  echo "install-deps.sh: installing ${#missing[@]} packages for '$set_name' and what they need (apt's log: $log)" >&2
  # (sudo clears the environment, so the frontend is set on the far side of it.)
  apt_quietly "$log" update
  apt_quietly "$log" install -y --no-install-recommends "${missing[@]}"
  rm -f "$log"
fi
# SDL2 and its companions are built from Debian's source packages (tools/build-desktop-deps.sh for
# the desktop, tools/build-web-deps.sh for the browser): apt-get source needs a deb-src entry,
# checked against the same archive key as the binary packages.
here="${BASH_SOURCE[0]%/*}"
# shellcheck source=tools/sdl-source-deps.sh
source "$here/sdl-source-deps.sh"
if ! deps_lists_deb_src; then
  need_root "adding a deb-src entry"
  echo "install-deps.sh: adding a deb-src entry for Debian's source packages (cellfall-deb-src.sources in apt's sources.list.d)" >&2
  "${as_root[@]}" "$BASH" -c "source '$here/sdl-source-deps.sh' && deps_add_deb_src"
fi
if ((page_tests)); then install_web_tests; fi
