#!/usr/bin/env bash
# tools/install-deps.sh against fake apt-get, apt-config, dpkg-query, npm, id and sudo: the play
# set is what building and playing the desktop game needs and nothing of the tests' or the
# browser's tool-chain; the tests set has those. Root installs what is missing, a user goes
# through sudo, a user without sudo gets one line on how to run it as root (exit 2) instead of
# "sudo: command not found"; apt's chatter stays off the terminal, its errors do not; a missing
# deb-src entry is added to the source lists apt's configuration names. Nothing is installed for
# real and nothing outside this test's own folder is touched: the few real programs the script
# needs are reached through wrapper scripts written here.
# Usage: install_deps_test.sh SOURCE_DIR
set -euo pipefail
script=$1/tools/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The only programs the script may find: the fakes, and wrappers of the few real ones it needs.
mkdir -p "$work/bin" "$work/with-sudo" "$work/apt/sources.list.d"
for tool in grep env mktemp rm tail cat cp; do
  printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v "$tool")" >"$work/bin/$tool"
done
cat >"$work/bin/id" <<'SH'
#!/bin/sh
case $1 in -u) echo "$FAKE_UID" ;; _apt) exit 0 ;; esac
SH
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
# The last argument is the package; the ones in FAKE_INSTALLED are installed.
for p; do :; done
case " $FAKE_INSTALLED " in *" $p "*) printf 'install ok installed' ;; *) exit 1 ;; esac
SH
# apt-get logs its call and talks as much as the real one does; FAKE_APT_FAILS=1 makes the
# install fail with an error line.
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
for i in 1 2 3 4 5 6 7 8 9 10; do echo "Selecting previously unselected package p$i."; echo "Setting up p$i ..."; done
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
case " $* " in *" install "*" npm "*) cp "${FAKE_LOG%/*}/npm/npm" "${FAKE_LOG%/*}/bin/npm" ;; esac
case " $* " in *" install "*) if [ "${FAKE_APT_FAILS:-0}" = 1 ]; then echo "E: Unable to locate package nothing-such" >&2; exit 100; fi ;; esac
exit 0
SH
cat >"$work/bin/apt-config" <<SH
#!/bin/sh
echo "list='$work/apt/sources.list'"
echo "parts='$work/apt/sources.list.d/'"
SH
# npm is there once apt-get installed it (or when a test says it came with node).
mkdir -p "$work/npm"
cat >"$work/npm/npm" <<'SH'
#!/bin/sh
echo "npm $*" >>"$FAKE_LOG"
SH
chmod +x "$work/npm/npm"
cat >"$work/with-sudo/sudo" <<'SH'
#!/bin/sh
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
SH
chmod +x "$work/bin/"* "$work/with-sudo/sudo"
bash=$(command -v bash)
have_npm=no
deb_src='deb-src http://deb.debian.org/debian bookworm main'

# run SET UID INSTALLED WITH_SUDO [VAR=VALUE...]: the script's exit status in $status, its output
# in out.txt, what it called in calls.txt. The source lists hold a deb-src entry.
run() {
  local set=$1 uid=$2 installed=$3 path=$work/bin
  [ "$4" = yes ] && path=$work/with-sudo:$path
  shift 4
  : >"$work/calls.txt"
  rm -f "$work/apt/sources.list.d/"*
  echo "$deb_src" >"$work/apt/sources.list"
  rm -f "$work/bin/npm"
  [ "$have_npm" = yes ] && cp "$work/npm/npm" "$work/bin/npm"
  env -i PATH="$path" FAKE_UID="$uid" FAKE_INSTALLED="$installed" FAKE_LOG="$work/calls.txt" TMPDIR="$work" "$@" \
    "$bash" "$script" "$set" >"$work/out.txt" 2>&1 && status=0 || status=$?
}
# asked_for SET [VAR=VALUE...]: the packages root installs of SET on a machine that has none.
asked_for() {
  local set=$1
  shift
  run "$set" 0 "" no "$@"
  [ "$status" -eq 0 ] || fail "root installing '$set': exit $status ($(cat "$work/out.txt"))"
  grep '^apt-get .* install ' "$work/calls.txt" | sed 's/.* --no-install-recommends //' | tr ' ' '\n' | sort
}

# The play set: the compiler, CMake, the SDL build's needs and the font; none of the tests' or the
# browser's tool-chain, and no npm at all.
play=$(asked_for play)
for p in build-essential cmake ninja-build dpkg-dev libsdl2-dev nlohmann-json3-dev fonts-dejavu-core; do
  grep -qx "$p" <<<"$play" || fail "the play set lacks $p: $(echo $play)"
done
for p in emscripten chromium npm clang valgrind libgtest-dev libbenchmark-dev xvfb lintian nodejs; do
  grep -qx "$p" <<<"$play" && fail "the play set installs $p"
done
grep -q '^npm' "$work/calls.txt" && fail "the play set ran npm: $(cat "$work/calls.txt")"
# Only our one line reaches the terminal: apt's progress and warnings go to its log.
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "installing said more than one line: $(cat "$work/out.txt")"
grep -q '^install-deps.sh: installing ' "$work/out.txt" || fail "no line of our own: $(cat "$work/out.txt")"

# The tests set has the play set and the rest; the page tests' node packages come through npm ci.
tests=$(asked_for tests)
for p in $play emscripten chromium npm clang valgrind libgtest-dev libbenchmark-dev xvfb lintian appstream desktop-file-utils; do
  grep -qx "$p" <<<"$tests" || fail "the tests set lacks $p"
done
# (npm ci runs only when the locked packages are not there yet, or older than the lock file.)
web_tests=$1/tests/web
if [ -f "$web_tests/node_modules/.package-lock.json" ] && ! [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  grep -q '^npm' "$work/calls.txt" && fail "npm ran though the page tests' packages are there: $(cat "$work/calls.txt")"
else
  grep -q '^npm ci ' "$work/calls.txt" || fail "the tests set did not install the page tests' packages: $(cat "$work/calls.txt")"
fi
# Without the browser: no emscripten, Chromium or npm.
tests_no_web=$(asked_for tests CELLFALL_NO_WEB=1)
for p in emscripten chromium npm; do grep -qx "$p" <<<"$tests_no_web" && fail "CELLFALL_NO_WEB=1 still installs $p"; done
grep -qx valgrind <<<"$tests_no_web" || fail "CELLFALL_NO_WEB=1 left out valgrind"
grep -q '^npm' "$work/calls.txt" && fail "CELLFALL_NO_WEB=1 still ran npm"
# The package set adds what CPack's Debian generator needs, no test tools.
package=$(asked_for package)
grep -qx file <<<"$package" && grep -qx cmake <<<"$package" || fail "the package set lacks file or cmake"
grep -qx lintian <<<"$package" && fail "the package set installs lintian"
grep -qx file <<<"$tests" || fail "the tests set lacks file (the package test needs it)"
# The web set builds the browser version: emscripten, but no Chromium, npm or test tools.
web=$(asked_for web)
grep -qx emscripten <<<"$web" || fail "the web set lacks emscripten"
for p in chromium npm valgrind libgtest-dev; do grep -qx "$p" <<<"$web" && fail "the web set installs $p"; done

# A set of another name: one line, exit 2, nothing called.
run everything 0 "" no
[ "$status" -eq 2 ] && [ ! -s "$work/calls.txt" ] || fail "an unknown set: exit $status, calls: $(cat "$work/calls.txt")"

# A user without sudo, with something missing: one line on how to do it, exit 2, nothing called.
run play 1000 "" no
[ "$status" -eq 2 ] || fail "a user without sudo: exit $status, not 2 ($(cat "$work/out.txt"))"
grep -q "su -c 'bash .*install-deps.sh play'" "$work/out.txt" || fail "a user without sudo is not told how to run it as root: $(cat "$work/out.txt")"
grep -qi "command not found" "$work/out.txt" && fail "a user without sudo saw: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/out.txt")" -eq 1 ] || fail "more than one line: $(cat "$work/out.txt")"
[ -s "$work/calls.txt" ] && fail "a user without sudo still ran: $(cat "$work/calls.txt")"

# A user with sudo: both apt-get runs go through sudo, and only the missing packages are asked for.
run play 1000 "$(grep -vx cmake <<<"$play" | tr '\n' ' ')" yes
[ "$status" -eq 0 ] || fail "a user with sudo: exit $status ($(cat "$work/out.txt"))"
grep -q '^sudo .*apt-get .* update' "$work/calls.txt" && grep -q '^sudo .*apt-get .* install' "$work/calls.txt" ||
  fail "apt-get not run through sudo: $(cat "$work/calls.txt")"
[ "$(grep '^apt-get .* install ' "$work/calls.txt" | sed 's/.* --no-install-recommends //')" = cmake ] ||
  fail "not just the missing package asked for: $(cat "$work/calls.txt")"

# apt fails: its error line reaches the terminal (its chatter does not), and the script fails.
run play 0 "" no FAKE_APT_FAILS=1
[ "$status" -ne 0 ] || fail "a failed apt-get install ended in success"
grep -q '^E: Unable to locate package' "$work/out.txt" || fail "apt's error was not shown: $(cat "$work/out.txt")"
grep -q 'Selecting previously' "$work/out.txt" && fail "apt's progress reached the terminal: $(cat "$work/out.txt")"

# A node that came with its own npm keeps it.
have_npm=yes
grep -qx npm <<<"$(asked_for tests)" && fail "npm asked for where there is one"
# Everything there: nothing to do, whoever runs it.
run tests 1000 "$(echo $tests)" no
[ "$status" -eq 0 ] || fail "with everything installed a user got exit $status ($(cat "$work/out.txt"))"
grep -q '^apt-get' "$work/calls.txt" && fail "with everything installed it still ran: $(cat "$work/calls.txt")"

# No deb-src entry: a user with sudo gets one in the source lists apt's configuration names.
run_no_deb_src() {
  : >"$work/calls.txt"
  : >"$work/apt/sources.list"
  rm -f "$work/apt/sources.list.d/"*
  env -i PATH="$work/with-sudo:$work/bin" FAKE_UID=1000 FAKE_INSTALLED="$(echo $play)" FAKE_LOG="$work/calls.txt" TMPDIR="$work" \
    "$bash" "$script" play >"$work/out.txt" 2>&1 && status=0 || status=$?
}
run_no_deb_src
[ "$status" -eq 0 ] || fail "adding a deb-src entry: exit $status ($(cat "$work/out.txt"))"
grep -q '^Types: deb-src' "$work/apt/sources.list.d/cellfall-deb-src.sources" 2>/dev/null ||
  fail "no deb-src entry added: $(ls "$work/apt/sources.list.d/")"
grep -q '^sudo .* -c ' "$work/calls.txt" && grep -q '^apt-get .* update' "$work/calls.txt" ||
  fail "the entry was not added through sudo and followed by an update: $(cat "$work/calls.txt")"
echo "PASS"
