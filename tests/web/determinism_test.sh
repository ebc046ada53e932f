#!/usr/bin/env bash
# The same game in the browser build: input scripts replayed by the native program and by the
# WebAssembly one under node give byte-identical traces (the state after every frame) and dumps.
# The scripts: games of the soak's random player (up to 20,000 frames each) and the hand-written
# ones in tests/web/scripts (every kind walked, in a fuller and an open field; a rewarded video);
# together they must clear rows, level up, hold, deal and walk every kind the game deals, pause and
# show ads (trace_coverage.py checks that, so a quieter player cannot hollow the test).
#
# Usage: determinism_test.sh NATIVE_BUILD_DIR NODE_PROGRAM SOURCE_DIR WORK_DIR
# Without the native build it skips (exit 77), except in CI (CI=true), where it fails.
set -euo pipefail
native=$1/app/cellfall
soak=$1/tests/cellfall_soak
web=$2
source=$3
work=$4
here=$(dirname "$0")
for p in "$native" "$soak"; do
  if [ ! -x "$p" ]; then
    echo "determinism_test: $p not found; build the native debug preset first"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work/scripts"
trap 'rm -f "$work"/*.jsonl' EXIT

# Seeds 13-16: since the phone layout and the touch-down buttons the random player's four games
# from seed 1 no longer reach a level; these four clear 13 rows and reach level 3.
"$soak" --games 4 --first-seed 13 --max-frames 20000 --scriptable-only --keep-scripts \
  --jobs 4 --assets "$source/assets" --out "$work/scripts" >"$work/soak.log" || {
  cat "$work/soak.log"
  exit 1
}

# NAME SCRIPT ARGS...: replays one script in both builds, in parallel, and compares.
replay() {
  local name=$1 script=$2
  shift 2
  local args=(--headless --assets "$source/assets" --input "$script" "$@")
  # Each run its own store folder: a native run would take a temporary one of the node run's for
  # a stale one (flock is a stub under node) and remove it.
  mkdir -p "$work/$name.native.store" "$work/$name.web.store"
  "$native" "${args[@]}" --store "$work/$name.native.store" --trace "$work/$name.native.jsonl" \
    --dump "$work/$name.native.json" &
  local native_pid=$!
  "$web" "${args[@]}" --store "$work/$name.web.store" --trace "$work/$name.web.jsonl" \
    --dump "$work/$name.web.json" || {
    echo "FAIL: $name: the browser build stopped"
    return 1
  }
  wait "$native_pid" || { echo "FAIL: $name: the native build stopped"; return 1; }
  for f in jsonl json; do
    if ! cmp -s "$work/$name.native.$f" "$work/$name.web.$f"; then
      echo "FAIL: $name: the $f files differ, first at:"
      cmp "$work/$name.native.$f" "$work/$name.web.$f" | head -n 1
      return 1
    fi
  done
  echo "same: $name ($(wc -l <"$work/$name.native.jsonl") frames)"
}

status=0
for script in "$work"/scripts/soak-seed-*.txt; do
  seed=$(sed -n 's/^# cellfall soak, seed \([0-9]*\), \([0-9]*\) frames$/\1/p' "$script")
  frames=$(sed -n 's/^# cellfall soak, seed \([0-9]*\), \([0-9]*\) frames$/\2/p' "$script")
  replay "soak-$seed" "$script" --scene Game --seed "$seed" --frames "$frames" || status=1
done
# A hand-written script names its start in a "# replay: ARGS" line; without one, the game, seed 5.
for script in "$here"/scripts/*.txt; do
  start=()
  read -r -a start < <(sed -n 's/^# replay: //p' "$script" | head -n 1) || true
  [ ${#start[@]} -gt 0 ] || start=(--scene Game --seed 5)
  replay "$(basename "$script" .txt)" "$script" "${start[@]}" || status=1
done
python3 "$here/trace_coverage.py" "$work"/*.native.jsonl || status=1
exit "$status"
