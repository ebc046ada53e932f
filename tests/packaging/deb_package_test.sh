#!/usr/bin/env bash
# The Debian package, as a player gets it: `cpack -G DEB` of the build writes
# cellfall_<version>_<arch>.deb holding exactly what `cmake --install` installs, with the SDL
# libraries linked in (no libsdl2 among its Depends, the window system's libraries and the font
# named), lintian finds no error in it, and it installs with dpkg into a throw-away root whose
# program plays headless from the installed data; removing it leaves none of its files.
# Usage: deb_package_test.sh BUILD_DIR SOURCE_DIR PROJECT_VERSION OUTPUT_FOLDER
set -euo pipefail
build=$1
src=$2
version=$3
out=$4
export LC_ALL=C
source "$(dirname "$0")/../need_tools.sh"
need_tools cpack dpkg dpkg-deb dpkg-shlibdeps file lintian
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  need_tools fakeroot
  as_root=(fakeroot)
fi
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$out/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$out/cpack.log")"
deb=$work/pkg/cellfall_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/pkg")"

# Its files: the install rules' list (see install_test.sh), the data file for file.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$out/deb-files.txt"
# Everything but the data (prefix /usr), sorted; the data is assets/ file for file.
expected=$(cat "$(dirname "$0")/installed_files.txt")
got=$(grep -v '^/usr/share/cellfall/assets/' "$out/deb-files.txt")
[ "$got" = "$expected" ] || fail "the package's files differ from the list:
$(diff <(echo "$expected") <(echo "$got") || true)"
diff <(cd "$src/assets" && find . -type f | sed 's|^\./|/usr/share/cellfall/assets/|' | sort) \
  <(grep '^/usr/share/cellfall/assets/' "$out/deb-files.txt") || fail "the package's data is not the source's assets/"

# Its Depends: the C++ runtime (found by dpkg-shlibdeps), the X11 libraries SDL loads and the
# font; never the SDL libraries, which are inside.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libc6 libstdc++6 libx11-6 libxext6 fonts-dejavu-core; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
[[ $depends == *sdl* ]] && fail "Depends names an SDL package, which the program carries: $depends"
[ "$(dpkg-deb -f "$deb" Package Version Section | tr '\n' ' ')" = "Package: cellfall Version: $version Section: games " ] ||
  fail "control fields: $(dpkg-deb -f "$deb" Package Version Section)"

# lintian: no error (warnings are listed in the log).
lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1 || true
grep '^E:' "$out/lintian.txt" && fail "lintian found errors (all it said: $out/lintian.txt)"

# Installed with dpkg into an empty root of its own (the libraries it depends on are this
# machine's, so their absence there is forced past), the program plays from the installed data.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# dpkg (as root, or as a user under fakeroot) wants the system folders on its PATH, which a user's
# PATH does not hold.
dpkg_in_root() {
  "${as_root[@]}" env PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" \
    dpkg --root="$root" --log=/dev/null --force-not-root --force-depends "$@"
}
dpkg_in_root -i "$deb" >"$out/dpkg-install.log" 2>&1 || fail "dpkg -i failed: $(cat "$out/dpkg-install.log")"
dpkg_in_root -s cellfall | grep -q '^Status: install ok installed' || fail "dpkg does not list cellfall as installed"
[ -x "$root/usr/games/cellfall" ] || fail "no program at /usr/games/cellfall"
env -u CELLFALL_ASSETS "$root/usr/games/cellfall" --headless --scene Game --seed 7 --frames 120 --dump "$out/deb-dump.json" ||
  fail "the installed program did not play"
grep -q '"frame": *120' "$out/deb-dump.json" || fail "the installed program's dump is not at frame 120: $(head -c 300 "$out/deb-dump.json")"
echo '{' >"$root/usr/share/cellfall/assets/scenes/Game.json"
env -u CELLFALL_ASSETS "$root/usr/games/cellfall" --headless --scene Game --frames 1 --dump - >/dev/null 2>"$out/deb-damaged.txt" &&
  fail "the installed program played on a damaged installed scene"
grep -q "$root/usr/share/cellfall/assets/scenes/Game.json" "$out/deb-damaged.txt" ||
  fail "the installed program did not read the installed data: $(cat "$out/deb-damaged.txt")"

# Removing it takes every file it brought (the damaged one too: dpkg owns it).
dpkg_in_root --purge cellfall >"$out/dpkg-purge.log" 2>&1 || fail "dpkg --purge failed: $(cat "$out/dpkg-purge.log")"
left=$(cd "$root" && { find usr -type f 2>/dev/null || true; } | head -n 5)
[ -z "$left" ] || fail "files left after the purge: $left"
echo "PASS: $(basename "$deb"), $(wc -l <"$out/deb-files.txt") files, lintian: no error, $(grep -c '^W:' "$out/lintian.txt" || true) warnings"
