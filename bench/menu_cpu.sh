#!/usr/bin/env bash
# The desktop menu left alone, measured as bench/peers.sh measures it (its menu row only, so it
# can be repeated quickly): cellfall with the software renderer under its own Xvfb of 1280×1024,
# SDL_AUDIODRIVER=dummy, CPU = utime + stime as % of one core over SECONDS with no input, after
# two seconds to settle. Those count in the kernel's ticks (a hundredth of a second: 0.05 % steps
# over 20 s), so each run also gives the time its threads were on a CPU, to the nanosecond
# (/proc/PID/task/*/schedstat), which tells apart changes smaller than a tick. Also prints the loop's own count of wakes and paints a second in the
# menu (bench/window_frames.cpp), where that program is built.
#
#   bash bench/menu_cpu.sh BUILD_DIR [RUNS] [SECONDS]     # defaults: 5 runs of 10 s
set -euo pipefail
build=${1:?usage: menu_cpu.sh BUILD_DIR [RUNS] [SECONDS]}
runs=${2:-5}
seconds=${3:-10}
for v in "$runs" "$seconds"; do
  case $v in '' | *[!0-9]* | 0) echo "menu_cpu.sh: RUNS and SECONDS must be whole numbers above 0, got '$v'" >&2; exit 2 ;; esac
done
game=$build/app/cellfall
[ -x "$game" ] || { echo "menu_cpu.sh: $game is missing (build first)" >&2; exit 2; }
for t in Xvfb xdotool xdpyinfo; do command -v "$t" >/dev/null || { echo "menu_cpu.sh: '$t' is missing" >&2; exit 2; }; done
source "$(dirname "$0")/../tests/desktop/xvfb.sh"  # start_xvfb: also SDL_AUDIODRIVER=dummy
homes=$(mktemp -d)
prog_pid=""
xvfb=""
trap '[ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$homes"' EXIT
start_xvfb 500 1280x1024

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Nanoseconds on a CPU, of the threads alive now (the game keeps its threads while it idles).
oncpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
for run in $(seq "$runs"); do
  home=$(mktemp -d -p "$homes")
  HOME=$home "$game" --renderer software --store "$home" --set-store kayit_fx=1 >"$home/out.txt" 2>&1 &
  prog_pid=$!
  timeout 20 xdotool search --sync --onlyvisible --pid "$prog_pid" >/dev/null 2>&1 ||
    { echo "menu_cpu.sh: no window (see $home/out.txt)" >&2; exit 1; }
  sleep 2
  a=$(ticks "$prog_pid"); na=$(oncpu "$prog_pid"); sleep "$seconds"; b=$(ticks "$prog_pid"); nb=$(oncpu "$prog_pid")
  awk -v r="$run" -v a="$a" -v b="$b" -v na="$na" -v nb="$nb" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "run %d: menu CPU %.2f %% of one core over %d s (on a CPU: %.3f %%)\n", r, (b - a) / hz / s * 100, s, (nb - na) / 1e9 / s * 100 }' |
    tee -a "$homes/runs.txt"
  kill "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=""
done
awk '{ t += $5; c += $16; n++ }
  END { printf "mean of %d runs: menu CPU %.2f %% (on a CPU: %.3f %%)\n", n, t / n, c / n }' "$homes/runs.txt"
frames=$build/bench/cellfall_window_frames
if [ -x "$frames" ]; then
  "$frames" --scene Menu --seconds "$seconds" --renderer software --after 2
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
