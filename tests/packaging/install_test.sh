#!/usr/bin/env bash
# `cmake --install` of the build into a scratch DESTDIR with prefix /usr, as a distribution's
# package build does it: lists what lands where (installed.txt in OUTPUT_FOLDER), checks that
# each file is in its place and nothing else is, and that the installed program plays from the
# installed data (not from the source tree's).
# Usage: install_test.sh BUILD_DIR SOURCE_DIR OUTPUT_FOLDER
set -euo pipefail
export LC_ALL=C
build=$1
src=$2
out=$3
mkdir -p "$out"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$out/install.log" ||
  fail "cmake --install failed (see install.log)"
(cd "$root" && find . -type f | sed 's|^\./|/|' | sort) >"$out/installed.txt"
echo "installed $(wc -l <"$out/installed.txt") files; outside the game's data:"
grep -v '^/usr/share/cellfall/assets/' "$out/installed.txt" | sed 's/^/  /'

# Everything but the data (prefix /usr), sorted; the data is assets/ file for file.
expected=$(cat "$(dirname "$0")/installed_files.txt")
got=$(grep -v '^/usr/share/cellfall/assets/' "$out/installed.txt")
[ "$got" = "$expected" ] || fail "installed files differ from the list:
$(diff <(echo "$expected") <(echo "$got") || true)"

# The data folder is the source's assets/, file for file.
(cd "$src/assets" && find . -type f | sed 's|^\./|/usr/share/cellfall/assets/|' | sort) >"$out/assets.txt"
diff "$out/assets.txt" <(grep '^/usr/share/cellfall/assets/' "$out/installed.txt") ||
  fail "the installed data is not the source's assets/"
cmp "$src/assets/icons/cellfall_48.png" "$root/usr/share/icons/hicolor/48x48/apps/cellfall.png" ||
  fail "the 48x48 icon is not the 48-pixel picture"
cmp "$src/LICENSE" "$root/usr/share/doc/cellfall/LICENSE" || fail "the licence differs"
[ -x "$root/usr/games/cellfall" ] || fail "the program is not executable"

# The installed program plays from the installed data: a short game runs, and once the installed
# menu scene is damaged the program names that file.
env -u CELLFALL_ASSETS "$root/usr/games/cellfall" --headless --scene Game --seed 3 --frames 30 --dump "$out/installed-dump.json" ||
  fail "the installed program did not run"
echo '{' >"$root/usr/share/cellfall/assets/scenes/Menu.json"
env -u CELLFALL_ASSETS "$root/usr/games/cellfall" --headless --frames 1 --dump - >/dev/null 2>"$out/damaged.txt" && status=0 || status=$?
[ "$status" -eq 2 ] || fail "the damaged installed scene gave exit $status, not 2"
grep -q "$root/usr/share/cellfall/assets/scenes/Menu.json" "$out/damaged.txt" ||
  fail "the installed program did not read the installed data: $(cat "$out/damaged.txt")"
echo "PASS: list in $out/installed.txt"
