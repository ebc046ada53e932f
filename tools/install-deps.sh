#!/usr/bin/env bash
# Installs the Debian 12 packages cellfall needs to build, run and test. Skips what is there.
# Run it as root, or as a user with sudo rights; a user without sudo is told how to run it as root.
set -euo pipefail
# SDL2 and its companions are built from Debian's source packages (tools/build-desktop-deps.sh,
# run by the configure step, needs dpkg-dev); libsdl2-dev brings the headers SDL2's build looks
# for. A build with -DCELLFALL_SYSTEM_SDL=ON also needs libsdl2-mixer-dev, libsdl2-ttf-dev and
# libsdl2-image-dev.
pkgs=(build-essential cmake ninja-build pkg-config git python3 dpkg-dev
      nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libfontconfig-dev fonts-dejavu-core
      xvfb xauth x11-utils xdotool imagemagick libx11-dev dbus-x11 clang libclang-rt-14-dev valgrind time
      appstream desktop-file-utils)
# The browser build and its tests: Debian's emscripten (and dpkg-dev, for tools/build-web-deps.sh
# to unpack the SDL source packages), Chromium for the page tests, vorbis-tools for the web's OGG
# sounds, fonttools to cut the bundled fonts down, brotli to precompress the site, and npm for puppeteer-core (pinned in
# tests/web/package-lock.json). A node that came with its own npm keeps it. CELLFALL_NO_WEB=1
# leaves this group out.
web=1
[ "${CELLFALL_NO_WEB:-0}" = 1 ] && web=0
if ((web)); then
  pkgs+=(emscripten dpkg-dev chromium vorbis-tools fonttools brotli)
  command -v npm >/dev/null || pkgs+=(npm)
fi

# The page tests' node packages: exactly the locked versions; no install scripts run
# (puppeteer-core needs none, and uses the system's Chromium).
install_web_tests() {
  local dir="${BASH_SOURCE[0]%/*}/../tests/web"
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  fi
}

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps.sh: installing packages needs root, and sudo is not installed; run it as root: su -c 'bash $0'" >&2
      exit 2
    fi
    as_root=(sudo)
  fi
  # sudo clears the environment, so the frontend is set on the far side of it.
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# SDL2 and its companions are built from Debian's source packages (tools/build-desktop-deps.sh for
# the desktop, tools/build-web-deps.sh for the browser): apt-get source needs a deb-src entry,
# checked against the same archive key as the binary packages.
here="${BASH_SOURCE[0]%/*}"
# shellcheck source=tools/sdl-source-deps.sh
source "$here/sdl-source-deps.sh"
if ! deps_lists_deb_src; then
  if [ "$(id -u)" -eq 0 ]; then deps_add_deb_src
  elif command -v sudo >/dev/null; then sudo bash -c "source '$here/sdl-source-deps.sh' && deps_add_deb_src"
  else echo "install-deps.sh: adding a deb-src entry needs root; run it as root: su -c 'bash $0'" >&2; exit 2
  fi
fi
if ((web)); then install_web_tests; fi
