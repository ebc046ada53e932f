#!/usr/bin/env bash
# Installs the Debian 12 packages cellfall needs to build, run and test. Skips what is there.
# Run it as root, or as a user with sudo rights; a user without sudo is told how to run it as root.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git python3
      nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev fonts-dejavu-core
      xvfb xauth x11-utils xdotool imagemagick libx11-dev dbus-x11 clang libclang-rt-14-dev valgrind time
      appstream desktop-file-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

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
