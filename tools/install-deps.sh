#!/usr/bin/env bash
# Installs the Debian 12 packages cellfall needs to build, run and test. Skips what is there.
# Run it as root, or as a user with sudo rights; a user without sudo is told how to run it as root.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git python3
      nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev fonts-dejavu-core
      xvfb xauth x11-utils xdotool imagemagick libx11-dev dbus-x11 clang libclang-rt-14-dev valgrind time
      appstream desktop-file-utils)
# The browser build and its tests: Debian's emscripten (and dpkg-dev, for tools/build-web-deps.sh
# to unpack the SDL source packages), Chromium for the page tests, vorbis-tools for the web's OGG
# sounds, fonttools to cut the bundled fonts down, and npm for puppeteer-core (pinned in
# tests/web/package-lock.json). A node that came with its own npm keeps it. CELLFALL_NO_WEB=1
# leaves this group out.
web=1
[ "${CELLFALL_NO_WEB:-0}" = 1 ] && web=0
if ((web)); then
  pkgs+=(emscripten dpkg-dev chromium vorbis-tools fonttools)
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
# tools/build-web-deps.sh builds SDL for WebAssembly from Debian's source packages: apt-get source
# needs a deb-src entry (checked against the same archive key as the binary packages).
add_deb_src() {
  apt-get source --print-uris -qq libsdl2 >/dev/null 2>&1 && return
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    "${as_root[@]}" tee /etc/apt/sources.list.d/cellfall-deb-src.sources >/dev/null
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
}
if ((web)); then
  add_deb_src
  install_web_tests
fi
