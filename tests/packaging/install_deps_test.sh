#!/usr/bin/env bash
# tools/install-deps.sh against fake apt-get, dpkg-query, id and sudo: as root it installs what is
# missing, as a user it goes through sudo, and a user without sudo gets one line on how to run it
# as root (exit 2) instead of "sudo: command not found". Nothing is installed for real.
# Usage: install_deps_test.sh SOURCE_DIR
set -euo pipefail
script=$1/tools/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The only programs the script may find: the fakes, and the few real ones it needs.
mkdir -p "$work/bin"
for tool in grep env; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
cat >"$work/bin/id" <<'SH'
#!/bin/sh
[ "$1" = -u ] && echo "$FAKE_UID"
SH
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
# The last argument is the package; the ones in FAKE_INSTALLED are installed.
for p; do :; done
case " $FAKE_INSTALLED " in *" $p "*) printf 'install ok installed' ;; *) exit 1 ;; esac
SH
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
SH
cat >"$work/sudo" <<'SH'
#!/bin/sh
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
SH
chmod +x "$work/bin/"* "$work/sudo"
bash=$(command -v bash)
all=$(sed -n '/^pkgs=(/,/)/p' "$script" | tr -d '()' | sed 's/^pkgs=//' | tr -s ' \n' '  ')

# run UID INSTALLED WITH_SUDO: the script's exit status in $status, its output in out.txt, what it
# called in calls.txt.
run() {
  local path=$work/bin
  if [ "$3" = yes ]; then mkdir -p "$work/with-sudo"; cp "$work/sudo" "$work/with-sudo/"; path=$work/with-sudo:$path; fi
  : >"$work/calls.txt"
  env -i PATH="$path" FAKE_UID="$1" FAKE_INSTALLED="$2" FAKE_LOG="$work/calls.txt" \
    "$bash" "$script" >"$work/out.txt" 2>&1 && status=0 || status=$?
}

for p in python3 appstream desktop-file-utils xvfb; do
  [[ " $all " == *" $p "* ]] || fail "install-deps.sh does not install $p"
done

# A user without sudo, with something missing: one line on how to do it, exit 2, nothing called.
run 1000 "" no
[ "$status" -eq 2 ] || fail "a user without sudo: exit $status, not 2 ($(cat "$work/out.txt"))"
grep -q "su -c" "$work/out.txt" || fail "a user without sudo is not told how to run it as root: $(cat "$work/out.txt")"
grep -qi "command not found" "$work/out.txt" && fail "a user without sudo saw: $(cat "$work/out.txt")"
[ "$(wc -l <"$work/out.txt")" -le 2 ] || fail "more than a short message: $(cat "$work/out.txt")"
[ -s "$work/calls.txt" ] && fail "a user without sudo still ran: $(cat "$work/calls.txt")"

# A user with sudo: both apt-get runs go through sudo, and only the missing packages are asked for.
run 1000 "$(for p in $all; do [ "$p" = python3 ] || echo "$p"; done | tr '\n' ' ')" yes
[ "$status" -eq 0 ] || fail "a user with sudo: exit $status ($(cat "$work/out.txt"))"
grep -q '^sudo .*apt-get update' "$work/calls.txt" && grep -q '^sudo .*apt-get install' "$work/calls.txt" || fail "apt-get not run through sudo: $(cat "$work/calls.txt")"
grep -q '^apt-get install .* python3$' "$work/calls.txt" || fail "python3 not installed: $(cat "$work/calls.txt")"
[ "$(grep '^apt-get install' "$work/calls.txt" | wc -w)" -eq 6 ] || fail "more than the missing package asked for: $(cat "$work/calls.txt")"

# Root needs no sudo, even where there is none.
run 0 "" no
[ "$status" -eq 0 ] || fail "root without sudo: exit $status ($(cat "$work/out.txt"))"
grep -q '^apt-get install .* desktop-file-utils' "$work/calls.txt" || fail "root did not install: $(cat "$work/calls.txt")"

# Everything there: nothing to do, whoever runs it.
run 1000 "$all" no
[ "$status" -eq 0 ] || fail "with everything installed a user got exit $status ($(cat "$work/out.txt"))"
[ -s "$work/calls.txt" ] && fail "with everything installed it still ran: $(cat "$work/calls.txt")"
echo "PASS"
