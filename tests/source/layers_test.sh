#!/usr/bin/env bash
# The layers' include rules (docs/architecture.md): every #include in a folder's sources is checked
# against what that folder may not include. A rule whose folder holds no source fails too, so a
# moved folder cannot leave its rule checking nothing. `--self-test` plants one breach of each
# kind in a scratch tree and fails unless every one is caught.
#
# Usage: layers_test.sh SOURCE_DIR | layers_test.sh --self-test
set -euo pipefail

# folder | the folders it must not include | why
RULES=(
  "engine|game platform app|the engine knows no game rule and no backend"
  "game|platform app|the game knows no backend"
  "game/core|game/rotation game/frontend|the core knows the rotation and the sounds only through its own interfaces (CellWalk, GameSounds)"
  "platform|app|a backend holds no program: every main is app's"
)

# check ROOT: prints each breach as FILE:LINE: includes PATH (WHY); returns 1 if any.
check() {
  local root=$1 status=0 rule folder banned why file line target b n
  for rule in "${RULES[@]}"; do
    IFS='|' read -r folder banned why <<<"$rule"
    n=0
    while IFS= read -r -d '' file; do
      n=$((n + 1))
      while IFS=: read -r line target; do
        # As the compiler looks: beside the including file first (for a quoted name), then from
        # the root.
        if [[ $target != /* && -e $(dirname "$file")/$target ]]; then
          target=$(realpath -m --relative-to="$root" "$(dirname "$file")/$target")
        fi
        for b in $banned; do
          if [[ $target == "$b"/* ]]; then
            echo "${file#"$root"/}:$line: includes $target ($why)"
            status=1
          fi
        done
      done < <(awk '/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
                      s = $0; sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", s); sub(/[>"].*/, "", s)
                      print FNR ":" s }' "$file")
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null)
    if [ "$n" -eq 0 ]; then
      echo "$folder: no sources found; the rule '$why' checks nothing"
      status=1
    fi
  done
  return "$status"
}

if [ "${1:-}" = --self-test ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch"/{engine/core,game/core,game/rotation,game/frontend,platform/sdl,app}
  printf '#include "game/core/Board.h"\n' >"$scratch/engine/core/World.cpp"
  printf '#include <platform/sdl/Painter.h>\n' >"$scratch/game/frontend/Menu.cpp"
  printf '#pragma once\n  #  include "game/rotation/Block.h"\n' >"$scratch/game/core/Controller.h"
  printf '#pragma once\n' >"$scratch/game/frontend/SoundManager.h"
  printf '#include "../frontend/SoundManager.h"\n#include "game/core/Board.h"\n' >"$scratch/game/core/Board.cpp"
  printf '#include "app/FrameStep.h"\n' >"$scratch/platform/sdl/Window.cpp"
  out=$(check "$scratch" || true)
  echo "$out"
  # One breach each, and nothing else: game/core/Board.h is allowed where it is.
  [ "$(wc -l <<<"$out")" -eq 5 ] || { echo "FAIL: expected exactly 5 breaches"; exit 1; }
  for want in "engine/core/World.cpp:1: includes game/core/Board.h" \
              "game/frontend/Menu.cpp:1: includes platform/sdl/Painter.h" \
              "game/core/Controller.h:2: includes game/rotation/Block.h" \
              "game/core/Board.cpp:1: includes game/frontend/SoundManager.h" \
              "platform/sdl/Window.cpp:1: includes app/FrameStep.h"; do
    grep -qF "$want" <<<"$out" || { echo "FAIL: not caught: $want"; exit 1; }
  done
  exit 0
fi

check "${1:?usage: layers_test.sh SOURCE_DIR | --self-test}"
