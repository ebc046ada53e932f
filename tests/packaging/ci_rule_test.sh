#!/usr/bin/env bash
# The rule that nothing is left out unseen in CI: a shell test's missing tool skips it (77) outside
# CI and fails it (1) when CI=true; and the window tests are registered even when the build was
# configured on a machine without Xvfb or xdotool, so that they fail there in CI instead of
# vanishing from the list.
# Usage: ci_rule_test.sh SOURCE_DIR SCRATCH_FOLDER
set -euo pipefail
src=$1
scratch=$2
fail() { echo "FAIL: $*"; exit 1; }

for case in "unset:77" "false:77" "1:77" "true:1"; do
  ci=${case%%:*}
  want=${case##*:}
  if [ "$ci" = unset ]; then
    (unset CI; source "$src/tests/need_tools.sh"; need_tools bash no-such-tool-here; exit 0) >/dev/null && got=0 || got=$?
  else
    (export CI=$ci; source "$src/tests/need_tools.sh"; need_tools bash no-such-tool-here; exit 0) >/dev/null && got=0 || got=$?
  fi
  [ "$got" -eq "$want" ] || fail "a missing tool with CI=$ci gave exit $got, not $want"
done
(source "$src/tests/need_tools.sh"; need_tools bash) || fail "a tool that is there was reported missing"

# A configure on a machine without the window tools: the folders that hold Xvfb and xdotool are
# hidden from every search, so the compiler, ninja and pkg-config are named outright.
rm -rf "$scratch"
cmake -S "$src" -B "$scratch" -G Ninja -DCELLFALL_BUILD_SDL=ON -DCELLFALL_BUILD_TESTS=ON \
  -DCMAKE_IGNORE_PATH="/usr/bin;/bin;/usr/local/bin" -DCMAKE_CXX_COMPILER="$(readlink -f "$(command -v c++)")" \
  -DCMAKE_MAKE_PROGRAM="$(command -v ninja)" -DPKG_CONFIG_EXECUTABLE="$(command -v pkg-config)" >"$scratch.log" 2>&1 ||
  fail "configure failed (see $scratch.log)"
listed=$(cd "$scratch" && ctest -N | grep -c 'DesktopWindow\.' || true)
echo "window tests listed without Xvfb at configure time: $listed"
[ "$listed" -ge 3 ] || fail "the window tests were left out of a build configured without Xvfb"
rm -rf "$scratch"
echo "PASS"
