#!/usr/bin/env bash
# The README's headless examples run as they stand, from a folder that has the repository's
# docs/ (the input script they name is docs/examples/): each exits 0 and writes what it says.
# Usage: readme_examples_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
src=$1
program=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$src/docs" "$work/docs"
mapfile -t examples < <(grep '^\./build/release/app/cellfall --headless' "$src/README.md")
[ "${#examples[@]}" -ge 2 ] || fail "the README has ${#examples[@]} headless examples, not two or more"
for line in "${examples[@]}"; do
  echo "$line"
  read -ra words <<<"${line#./build/release/app/cellfall }"
  (cd "$work" && "$program" "${words[@]}" >out.txt) || fail "exit $? from: $line"
  for f in $(grep -o -- '--\(dump\|trace\) [^ -][^ ]*' <<<"$line" | cut -d' ' -f2); do
    [ -s "$work/$f" ] || fail "'$line' wrote no $f"
  done
done
# The example script clears a row.
python3 - "$work/state.json" <<'PY'
import json, sys
game = json.load(open(sys.argv[1]))["game"]
if game["completedRows"] != 1 or game["score"] != 40:
    sys.exit(f"FAIL: docs/examples/clear-a-row.txt: {game['completedRows']} rows, score {game['score']}; one row and 40 expected")
PY
echo PASS
