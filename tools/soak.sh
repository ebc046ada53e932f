#!/usr/bin/env bash
# The long soak: builds cellfall_soak in the bench preset (build/release) and plays GAMES seeded random games
# (default 10000) from FIRST_SEED (default 1), each until its game is over or MAX_FRAMES frames
# (default 20000), one job per core. Every invariant is checked after every frame; a failing seed
# leaves its replay script and report under the build's soak/ folder, and is printed. Exits 1 when
# any game failed. Set CELLFALL_SOAK_BUILD to build somewhere else than build/release.
#
#   tools/soak.sh [GAMES [FIRST_SEED [MAX_FRAMES]]]
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: tools/soak.sh [GAMES [FIRST_SEED [MAX_FRAMES]]]   (whole numbers; GAMES and MAX_FRAMES 1 or more)" >&2
  exit 2
}
games=${1:-10000}
first=${2:-1}
frames=${3:-20000}
[[ $games =~ ^[1-9][0-9]*$ && $first =~ ^[0-9]+$ && $frames =~ ^[1-9][0-9]*$ ]] || usage
(( $# <= 3 )) || usage

source tools/release-build.sh
release_build "${CELLFALL_SOAK_BUILD:-}" cellfall_soak cellfall
exec "$build/tests/cellfall_soak" --games "$games" --first-seed "$first" --max-frames "$frames" \
  --jobs "$(nproc)" --out "$build/soak"
