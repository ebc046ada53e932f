#!/usr/bin/env bash
# The long check of one store shared by two copies of the game: builds cellfall and
# cellfall_store_rounds in the bench preset (build/release) and plays ROUNDS rounds (default 1000) from SEED
# (default 1). Each round one copy scores and the other flips the sound switches, both on one
# store folder, and both are killed with SIGKILL at random moments; after every round the store
# must read whole with a best score no lower than any copy reported as saved. Exits 1 when a round
# failed. Set CELLFALL_STORE_BUILD to build somewhere else than build/release.
#
#   tools/store-rounds.sh [ROUNDS [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-1000}
seed=${2:-1}
[[ $rounds =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]+$ ]] && (( $# <= 2 )) || {
  echo "usage: tools/store-rounds.sh [ROUNDS [SEED]]   (whole numbers; ROUNDS 1 or more)" >&2
  exit 2
}
source tools/release-build.sh
release_build "${CELLFALL_STORE_BUILD:-}" cellfall_store_rounds cellfall
exec "$build/tests/cellfall_store_rounds" --rounds "$rounds" --seed "$seed" --folder "$build/store-rounds"
