#!/usr/bin/env bash
# The shipped generated assets are what their generators write today: tools/make_scenes.py,
# make_pieces.py and make_sprites.py are run into a scratch folder and every file they write must
# be byte for byte the shipped one, and every shipped scene, template, sprite and icon must be
# one they write (nothing stale that no generator makes). The sounds (tools/make_sounds.sh) are
# left out: sox and espeak-ng are not build tools, and their output follows their versions.
#
# Usage: generated_test.sh SOURCE_DIR SCRATCH_FOLDER
set -euo pipefail
src=$1
scratch=$2
source "$(dirname "$0")/../need_tools.sh"
need_tools python3

rm -rf "$scratch"
mkdir -p "$scratch"
for tool in make_scenes.py make_pieces.py make_sprites.py; do
  python3 "$src/tools/$tool" --out "$scratch" >"$scratch.$tool.log" 2>&1 || {
    cat "$scratch.$tool.log"
    echo "FAIL: tools/$tool stopped"
    exit 1
  }
done

status=0
written=$(cd "$scratch" && find assets -type f | sort)
[ -n "$written" ] || { echo "FAIL: the generators wrote nothing"; exit 1; }
while IFS= read -r f; do
  if [ ! -e "$src/$f" ]; then
    echo "FAIL: $f is written by a generator but not shipped (run the generator and commit it)"
    status=1
  elif ! cmp -s "$scratch/$f" "$src/$f"; then
    echo "FAIL: $f differs from what its generator writes; change the generator, not the file, and run it"
    status=1
  fi
done <<<"$written"

shipped=$(cd "$src" && find assets/scenes assets/pieces assets/sprites assets/icons -type f \
            \( -name '*.json' -o -name '*.png' -o -name '*.svg' \) | sort)
while IFS= read -r f; do
  grep -qxF "$f" <<<"$written" || { echo "FAIL: $f is shipped but no generator writes it"; status=1; }
done <<<"$shipped"

[ "$status" -eq 0 ] && echo "same: $(wc -l <<<"$written") generated files"
exit "$status"
