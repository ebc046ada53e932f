#!/usr/bin/env bash
# docs/testing.md against what is there: every fuzz input it names exists (an open finding whose
# input is gone has been fixed and belongs with the fixed ones), every input kept as an open
# finding is listed, and the targets it says are left out of the default run are the ones
# tools/fuzz.sh leaves out.
# Usage: docs_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
fail() { echo "FAIL: $*"; exit 1; }
doc=docs/testing.md

for path in $(grep -o '`fuzz/\(corpus\|findings\)/[^`]*`' "$doc" | tr -d '`' | grep -v '<' | sort -u); do
  [ -e "$path" ] || fail "$doc names $path, which does not exist"
done
if [ -d fuzz/findings ]; then
  for path in $(find fuzz/findings -type f | sort); do
    grep -q "\`$path\`" "$doc" || fail "$path is an open finding that $doc does not list"
  done
fi
default=$(sed -n 's/^targets=(\(.*\))$/\1/p' tools/fuzz.sh)
[ -n "$default" ] || fail "no default target list in tools/fuzz.sh"
for target in $(grep -o '^| `[a-z_]*_fuzz`' "$doc" | sed 's/^| `\(.*\)_fuzz`/\1/'); do
  in_run=no
  [[ " $default " == *" $target "* ]] && in_run=yes
  said_out=no
  grep "^| \`${target}_fuzz\`" "$doc" | grep -q "not in the default run" && said_out=yes
  [ "$in_run" = yes ] && [ "$said_out" = yes ] && fail "$doc says ${target}_fuzz is not in the default run, but tools/fuzz.sh runs it"
  [ "$in_run" = no ] && [ "$said_out" = no ] && fail "tools/fuzz.sh leaves ${target}_fuzz out, and $doc does not say so"
done
echo "PASS"
