#!/usr/bin/env bash
# The play command's build: the release preset (each of the game's libraries compiled as one
# unit, CELLFALL_UNITY_BUILD) configures and builds the game from an empty folder with the SDL
# libraries this build links, and the program it makes plays exactly as the tested one: the same
# trace and dump, frame for frame, for random games of the soak player and the hand-written
# scripts. Two files whose private helpers share a name fail the first step; a helper that
# quietly takes another's call, the second.
# Usage: release_build_test.sh SOURCE_DIR PROGRAM SOAK_PROGRAM OUTPUT_FOLDER SDL-CACHE-ARGUMENT
set -euo pipefail
src=$1
program=$2
soak=$3
out=$4
sdl=$5
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../need_tools.sh"
need_tools cmake ninja
rm -rf "$out"
mkdir -p "$out/scripts"
trap 'rm -rf "$out/build"' EXIT

(cd "$src" && cmake --preset release -B "$out/build" "$sdl" >"$out/configure.log" 2>&1) ||
  fail "the release preset did not configure: $(tail -n 20 "$out/configure.log")"
cmake --build "$out/build" --target cellfall -j "$(nproc)" >"$out/build.log" 2>&1 ||
  fail "the release preset did not build (all of it: $out/build.log): $(grep -m 5 ': error' "$out/build.log")"
release=$out/build/app/cellfall

"$soak" --games 3 --first-seed 11 --max-frames 20000 --scriptable-only --keep-scripts --jobs 3 \
  --assets "$src/assets" --out "$out/scripts" >"$out/soak.log" || fail "the soak player stopped: $(tail "$out/soak.log")"

# NAME SCRIPT START...: one script replayed by both programs, each with a store of its own.
compared=0
replay() {
  local name=$1 script=$2
  shift 2
  local build
  for build in tested release; do
    local bin=$program
    [ "$build" = release ] && bin=$release
    mkdir -p "$out/$name.$build.store"
    "$bin" --headless --assets "$src/assets" --input "$script" "$@" --store "$out/$name.$build.store" \
      --trace "$out/$name.$build.jsonl" --dump "$out/$name.$build.json" >/dev/null ||
      fail "$name: the $build program stopped"
  done
  for f in jsonl json; do
    cmp -s "$out/$name.tested.$f" "$out/$name.release.$f" ||
      fail "$name: the release program's $f differs from the tested one's, first at $(cmp "$out/$name.tested.$f" "$out/$name.release.$f" | head -n 1)"
  done
  compared=$((compared + 1))
}
for script in "$out"/scripts/soak-seed-*.txt; do
  read -r seed frames < <(sed -n 's/^# cellfall soak, seed \([0-9]*\), \([0-9]*\) frames$/\1 \2/p' "$script")
  replay "soak-$seed" "$script" --scene Game --seed "$seed" --frames "$frames"
done
for script in "$src"/tests/web/scripts/*.txt "$src"/docs/examples/*.txt; do
  start=()
  read -r -a start < <(sed -n 's/^# replay: //p' "$script" | head -n 1) || true
  [ ${#start[@]} -gt 0 ] || start=(--scene Game --seed 5)
  replay "$(basename "$script" .txt)" "$script" "${start[@]}"
done
[ "$compared" -ge 5 ] || fail "only $compared scripts were replayed"
echo "PASS: $compared scripts play the same in the release build"
