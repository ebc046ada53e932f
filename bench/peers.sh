#!/usr/bin/env bash
# cellfall's window beside three peer games on this machine, in one interleaved run under one
# Xvfb (1280×1024, no GPU): CPU in play without input, paused and in the menu (utime + stime as
# % of one core), memory in play (VmRSS) and its peak (VmHWM), threads, and start-up to the
# first drawn picture (median of 10); for cellfall also its frame log's frame lateness and input
# to picture while a player plays (the peers write no such log). cellfall runs with both renderers. Called by bench/run.sh, which builds first;
# the peers are installed if missing (Debian's quadrapassel, kblocks, ltris; KBlocks runs in a
# D-Bus session of its own). The peers are only run and measured here.
#
#   bash bench/peers.sh BUILD_DIR LOG_DIR     # prints a Markdown table
#   BENCH_SECONDS (play, default 20; paused and menu get half), BENCH_RUNS (default 3)
set -euo pipefail
build=$1
logs=$2/peers
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$logs"
play_s=${BENCH_SECONDS:-20}
half_s=$(( (play_s + 1) / 2 ))
runs=${BENCH_RUNS:-3}
case $runs in '' | *[!0-9]* | 0) echo "peers.sh: BENCH_RUNS must be a whole number above 0, got '$runs'" >&2; exit 2 ;; esac
game=$build/app/cellfall
first=$build/bench/cellfall_first_picture
[ -x "$first" ] || { echo "peers.sh: $first is missing (libx11-dev)" >&2; exit 2; }

missing=()
for p in quadrapassel kblocks ltris; do [ -x "/usr/games/$p" ] || missing+=("$p"); done
for t in Xvfb xdotool dbus-launch import; do command -v "$t" >/dev/null || missing+=("$t"); done
if [ ${#missing[@]} -gt 0 ]; then
  pkgs=()
  for m in "${missing[@]}"; do
    case $m in Xvfb) pkgs+=(xvfb) ;; dbus-launch) pkgs+=(dbus-x11) ;; import) pkgs+=(imagemagick) ;; *) pkgs+=("$m") ;; esac
  done
  echo "peers.sh: installing ${pkgs[*]}" >&2
  apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${pkgs[@]}" >"$logs/apt.txt" 2>&1 ||
    { echo "peers.sh: could not install ${pkgs[*]} (see $logs/apt.txt)" >&2; exit 2; }
fi

xvfb=""
bus_pid=""
prog_pid=""
homes=$(mktemp -d)
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$homes"
}
trap cleanup EXIT
# A private X server on a display it picks itself, checked to be up (exits otherwise); it also
# sets SDL_AUDIODRIVER=dummy.
# shellcheck source=tests/desktop/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/desktop/xvfb.sh"
start_xvfb 0 1280x1024
# One D-Bus session (KBlocks needs one), kept for the whole run.
eval "$(dbus-launch --sh-syntax 2>/dev/null)" || true
bus_pid=${DBUS_SESSION_BUS_PID:-}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
cpu() {  # PID SECONDS -> % of one core
  local a b
  a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1")
  awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }'
}
# X Y in the program's window.
click() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.3; }

# start NAME [CELLFALL OPTIONS...]: starts the program with a fresh home and store, in its menu
# (cellfall: where the options say); sets prog_pid.
start() {
  local name=$1 home
  shift
  home=$(mktemp -d -p "$homes")
  case $name in
    cellfall-software) HOME=$home "$game" --renderer software --store "$home" --set-store kayit_fx=1 "$@" >"$logs/$name.out" 2>&1 & ;;
    cellfall-accelerated) HOME=$home "$game" --renderer accelerated --store "$home" --set-store kayit_fx=1 "$@" >"$logs/$name.out" 2>&1 & ;;
    quadrapassel | kblocks | ltris) HOME=$home "/usr/games/$name" >"$logs/$name.out" 2>&1 & ;;
  esac
  prog_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$prog_pid" 2>/dev/null | head -n 1) || true
  [ -n "$wid" ] || { echo "peers.sh: $name showed no window (see $logs/$name.out)" >&2; exit 1; }
  sleep 2
}
# play NAME: from the menu into a game, as a player does it.
play() {
  case $1 in
    cellfall-*) click 270 570 ;;                          # Play
    quadrapassel) click 492 535 ;;                        # the start button
    kblocks) click 53 37 ;;                               # Single Game
    ltris) click 160 268; sleep 0.3; xdotool mousemove 160 327; sleep 0.3; xdotool key Right  # classic
           sleep 0.3; click 160 225 ;;                    # Start Game
  esac
  sleep 2
}
pause() {
  case $1 in
    cellfall-* | ltris) xdotool key p ;;
    quadrapassel) click 492 535 ;;
    kblocks) click 138 37 ;;
  esac
  sleep 1
}
stop() { kill "$prog_pid" 2>/dev/null || true; wait "$prog_pid" 2>/dev/null || true; prog_pid=""; sleep 0.5; }
picture() { import -window "$wid" "$logs/$1.png" 2>/dev/null || true; }
# tap KEY [SECONDS]: one press and release, then a pause (default a tenth of a second).
tap() { xdotool key --delay 0 "$1"; sleep "${2:-0.1}"; }

# timing NAME RUN: cellfall's own frame log (--frame-log) while a player plays: the first game,
# its lesson skipped, with ten pieces moved and hard-dropped so that the tenth clears a row (seed
# 1), then moves and turns of the falling pieces; then the menu with its turning star and the
# focus moved about. Adds the log's figures (bench/frame_log.awk) to the samples.
timing() {
  local name=$1 run=$2 off k i
  start "$name" --scene Game --frame-log "$logs/$name.frames.$run.play.txt"
  tap Return 1
  for off in -5 -2 -1 2 1 4 5 -5 -1 3; do
    k=Right; [ "$off" -lt 0 ] && k=Left
    for _ in $(seq "${off#-}"); do tap "$k" 0.07; done
    tap x 0.9
  done
  [ "$run" = 1 ] && picture "$name.cleared"
  for i in $(seq 24); do
    case $((i % 4)) in 0) tap Left 0.25 ;; 1) tap Up 0.3 ;; 2) tap Right 0.2 ;; 3) tap Down 0.35 ;; esac
  done
  stop
  start "$name" --frame-log "$logs/$name.frames.$run.menu.txt"
  for i in $(seq 12); do
    case $((i % 3)) in 0) tap Up 0.4 ;; *) tap Down 0.45 ;; esac
  done
  sleep 2
  stop
  read -r late p99 over timed input median pressed shown < <(awk -f "$here/frame_log.awk" "$logs/$name.frames.$run".{play,menu}.txt)
  {
    echo "$run $name late $late"
    echo "$run $name input $input"
    echo "$run $name inputmedian $median"
  } >>"$logs/samples.txt"
  echo "$run $name: frames late by over 2 ms: $over of $timed (p99 $p99 ms); presses $pressed, of which $shown changed the picture in the frame that read them" >>"$logs/timing.txt"
}

names=(cellfall-software cellfall-accelerated quadrapassel kblocks ltris)
: >"$logs/samples.txt"
: >"$logs/timing.txt"
for run in $(seq "$runs"); do
  for name in "${names[@]}"; do
    start "$name"
    echo "$run $name menu $(cpu "$prog_pid" "$half_s")" >>"$logs/samples.txt"
    play "$name"
    [ "$run" = 1 ] && picture "$name.play"
    echo "$run $name play $(cpu "$prog_pid" "$play_s")" >>"$logs/samples.txt"
    echo "$run $name rss $(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$prog_pid/status")" >>"$logs/samples.txt"
    echo "$run $name threads $(awk '/^Threads/ { print $2 }' "/proc/$prog_pid/status")" >>"$logs/samples.txt"
    pause "$name"
    [ "$run" = 1 ] && picture "$name.paused"
    echo "$run $name paused $(cpu "$prog_pid" "$half_s")" >>"$logs/samples.txt"
    echo "$run $name peak $(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$prog_pid/status")" >>"$logs/samples.txt"
    stop
    case $name in cellfall-*) timing "$name" "$run" ;; esac
  done
done
for name in "${names[@]}"; do
  home=$(mktemp -d -p "$homes")
  case $name in
    cellfall-software) cmd=("$game" --renderer software --store "$home") ;;
    cellfall-accelerated) cmd=("$game" --renderer accelerated --store "$home") ;;
    *) cmd=("/usr/games/$name") ;;
  esac
  HOME=$home "$first" --runs 10 -- "${cmd[@]}" >"$logs/$name.first.txt" 2>&1 || true
  echo "1 $name first $(sed -n 's/^first picture: median \([0-9.]*\) ms.*/\1/p' "$logs/$name.first.txt")" >>"$logs/samples.txt"
done
echo "load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >"$logs/load.txt"

# The table: medians over the runs (the range for cellfall), the target, cellfall's figure over
# it and whether it is met (software renderer: the one this machine chooses).
awk -v names="${names[*]}" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { v[$2, $3, ++n[$2, $3]] = $4 }
  function median(name, m,    k, i, j, t, a) {
    k = n[name, m]; if (!k) return ""
    for (i = 1; i <= k; i++) a[i] = v[name, m, i]
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    lo[name, m] = a[1]; hi[name, m] = a[k]
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  END {
    split(names, nm, " ")
    split("play|paused|menu|rss|peak|first|threads|late|input|inputmedian", ms, "|")
    label["play"] = "CPU in play (%)"; label["paused"] = "CPU paused (%)"; label["menu"] = "CPU in the menu (%)"
    label["rss"] = "RSS in play (MB)"; label["peak"] = "RSS peak, menu to paused (MB)"; label["first"] = "first drawn frame, median of 10 (ms)"; label["threads"] = "threads"
    label["late"] = "latest frame start after its due time, in play and the menu (ms)"
    label["input"] = "input to picture, worst (ms)"; label["inputmedian"] = "input to picture, median (ms)"
    target["play"] = 0.8; target["paused"] = 0.05; target["menu"] = 0.5; target["rss"] = 20; target["peak"] = 24; target["first"] = 50
    target["late"] = 2; target["input"] = 16.7
    print "| | cellfall software | cellfall accelerated | Quadrapassel | KBlocks | LTris | target | cellfall / target | met? |"
    print "|---|---|---|---|---|---|---|---|---|"
    for (i = 1; i <= 10; i++) {
      m = ms[i]; line = "| " label[m]
      for (j = 1; j <= 5; j++) {
        x = median(nm[j], m)
        cell = (x == "") ? "-" : x
        if (j <= 2 && n[nm[j], m] > 1 && m != "threads") cell = sprintf("%s (%s–%s)", x, lo[nm[j], m], hi[nm[j], m])
        line = line " | " cell
        if (j == 1) mine = x
      }
      if (m in target) {
        r = (target[m] > 0 && mine != "") ? sprintf("%.2f", mine / target[m]) : "-"
        ok = (mine != "" && mine + 0 <= target[m]) ? "yes" : "no"
        line = line " | <= " target[m] " | " r " | " ok " |"
      } else line = line " | - | - | - |"
      print line
    }
    printf "\nload average at the end: %s (other work on the machine disturbs the CPU figures)\n", load
  }' "$logs/samples.txt"
echo
echo "cellfall's frame log (frame lateness, input to picture; the peers cannot be measured so):"
sed 's/^/  run /' "$logs/timing.txt"
