# Sourced by the shell tests: checks the tools a test needs. Outside CI a missing tool skips the
# test (exit 77, CTest's skip); in CI, which sets CI=true, it fails it, so nothing is left out
# unseen on the machine that is meant to run everything.
#   need_tools Xvfb xdotool ...
#   skip_or_fail "why"
skip_or_fail() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $1 (CI=true: every test must run)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip_or_fail "$tool is not installed"
  done
}
