#!/usr/bin/env bash
# Builds the bench preset (the release build with the benchmarks, in build/release) and measures
# cellfall on this machine: the game logic's time and instructions per frame, start-up and peak
# memory, and — where the build has the window and Xvfb is installed — the window's frame work
# and CPU use, then the window beside three peer games (bench/peers.sh: both renderers,
# Quadrapassel, KBlocks, LTris, interleaved; the peers are installed if missing), with
# cellfall's frame lateness and input to picture from its own frame log while xdotool plays.
# Prints two tables; what each figure came from is kept in
# build/release/bench-logs/. See bench/RESULTS.md.
#
#   bash bench/run.sh                   # everything (about twenty minutes after the build)
#   BENCH_SECONDS=5 BENCH_RUNS=1 bash bench/run.sh   # shorter runs, for a quick look
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/release
logs=$build/bench-logs
seconds=${BENCH_SECONDS:-20}
case $seconds in '' | *[!0-9]* | 0) echo "run.sh: BENCH_SECONDS must be a whole number above 0, got '$seconds'" >&2; exit 2 ;; esac

# need COMMAND DEBIAN-PACKAGE
need() { command -v "$1" >/dev/null || { echo "run.sh: '$1' is missing: apt-get install $2" >&2; exit 2; }; }
need cmake cmake
need valgrind valgrind
need /usr/bin/time time

cmake --preset bench >/dev/null
targets=(cellfall cellfall_logic_bench cellfall_frame_count cellfall_launch_timer cellfall_sleep_lateness cellfall_resume_timer)
window_build=0
if cmake --build --preset bench --target help 2>/dev/null | grep -q '^cellfall_window_frames:'; then
  targets+=(cellfall_window_frames)
  window_build=1
fi
peers_build=0
if cmake --build --preset bench --target help 2>/dev/null | grep -q '^cellfall_first_picture:'; then
  targets+=(cellfall_first_picture)
  peers_build=1
fi
# Only what is measured: a test that does not build must not stop the benchmarks.
cmake --build --preset bench -j"${BENCH_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
mkdir -p "$logs"

game=$build/app/cellfall
store=$(mktemp -d)
xvfb=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$store"
}
trap cleanup EXIT

rows=()
row() { rows+=("$1|$2|$3|$4"); }
# met FIGURE OP LIMIT -> yes/no (OP: lt, le, ge)
met() { awk -v f="$1" -v op="$2" -v l="$3" 'BEGIN { ok = (op == "lt") ? f < l : (op == "le") ? f <= l : f >= l; print ok ? "yes" : "no" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# ---- game logic: wall time (Google Benchmark) -------------------------------------------------
"$build/bench/cellfall_logic_bench" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
  >"$logs/logic_bench.txt" 2>&1
summary=$(sed -n 's/^logic: empty \([0-9.]*\) ns\/frame, full \([0-9.]*\) ns\/frame, full\/empty \([0-9.]*\)$/\1 \2 \3/p' "$logs/logic_bench.txt")
[ -n "$summary" ] || { echo "run.sh: no summary line from cellfall_logic_bench (see $logs/logic_bench.txt)" >&2; exit 1; }
read -r ns_empty ns_full ns_ratio <<<"$summary"
row "logic time per frame, empty board" "$ns_empty ns" "-" "-"
row "logic time per frame, nearly full board" "$ns_full ns" "-" "-"
row "logic time, full / empty" "$ns_ratio" "<= 1.5" "$(met "$ns_ratio" le 1.5)"

# ---- game logic: instructions per frame (callgrind) -------------------------------------------
frames=600
for board in empty full; do
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$logs/callgrind.$board.out" \
    "$build/bench/cellfall_frame_count" --board "$board" --frames "$frames" >"$logs/frame_count.$board.txt" 2>&1
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$logs/callgrind.$board.out")
  declare "ir_$board=$((total / frames))"
done
ir_ratio=$(ratio "$ir_full" "$ir_empty")
row "instructions per frame, empty board" "$ir_empty" "-" "-"
row "instructions per frame, nearly full board" "$ir_full" "<= 100000" "$(met "$ir_full" le 100000)"
row "instructions, full / empty" "$ir_ratio" "<= 1.5" "$(met "$ir_ratio" le 1.5)"

# ---- headless start-up and memory --------------------------------------------------------------
"$build/bench/cellfall_launch_timer" --runs 30 -- "$game" --headless --scene Game --frames 1 >"$logs/launch.headless.txt"
best=$(sed -n 's/^launch: best \([0-9.]*\) ms.*/\1/p' "$logs/launch.headless.txt")
row "headless start-up to end of first frame (best of 30)" "$best ms" "< 30 ms" "$(met "$best" lt 30)"
/usr/bin/time -v "$game" --headless --scene Game --frames 1 >/dev/null 2>"$logs/time.headless.txt"
kb=$(sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\)/\1/p' "$logs/time.headless.txt")
mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
row "headless peak memory (max RSS)" "$mb MB" "< 20 MB" "$(met "$mb" lt 20)"

# ---- a game in play brought back at start-up ------------------------------------------------------
"$build/bench/cellfall_resume_timer" 10 >"$logs/resume.txt"
resume=$(sed -n 's/.* brought back in \([0-9.]*\) ms.*/\1/p' "$logs/resume.txt")
row "a 10-minute game brought back (fastest of 5)" "$resume ms" "<= 100 ms" "$(met "$resume" le 100)"

# ---- the window, under Xvfb ----------------------------------------------------------------------
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
threads() { awk '{ print $1, $2, $14 + $15 }' /proc/"$1"/task/*/stat 2>/dev/null || true; }
# CPU use of process PID over SECONDS, as % of one core (utime + stime of /proc/PID/stat); the
# share of each thread goes to the log named LOG.
cpu_percent() {
  local a b before after
  before=$(threads "$1")
  a=$(ticks "$1")
  sleep "$2"
  b=$(ticks "$1")
  after=$(threads "$1")
  awk -v hz="$(getconf CLK_TCK)" -v s="$2" 'NR == FNR { was[$1] = $3; next }
    { d = $3 - was[$1]; if (d > 0) printf "%s %s: %.2f %% of a core\n", $1, $2, d / hz / s * 100 }' \
    <(echo "$before") <(echo "$after") >"$3"
  awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }'
}
# Starts the window game with ARGS in the background; sets game_pid once its window is mapped.
start_window() {
  local out=$1
  shift
  /usr/bin/time -v -o "$out.time" "$game" --store "$store" "$@" >"$out" 2>&1 &
  local timer=$!
  for _ in $(seq 100); do
    game_pid=$(pgrep -P "$timer" || true)
    [ -n "$game_pid" ] && break
    sleep 0.05
  done
  [ -n "$game_pid" ] || { echo "run.sh: the window game did not start (see $out)" >&2; exit 1; }
  window_id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n 1)
  timer_pid=$timer
}
stop_window() {
  kill -TERM "$game_pid"  # SDL turns it into a quit: the game ends as if the window were closed
  wait "$timer_pid" || true
  game_pid=""
}

window_rows() {
  local s=$seconds
  # Start-up to the first drawn frame: the window build exits after the frame it was asked for.
  "$build/bench/cellfall_launch_timer" --runs 10 -- "$game" --store "$store" --scene Game --frames 1 >"$logs/launch.window.txt"
  best=$(sed -n 's/^launch: best \([0-9.]*\) ms.*/\1/p' "$logs/launch.window.txt")
  row "window start-up to first drawn frame, and exit (best of 10)" "$best ms" "< 30 ms" "$(met "$best" lt 30)"

  # Play without input: CPU and peak memory.
  start_window "$logs/window.play.txt" --scene Game
  sleep 1
  cpu=$(cpu_percent "$game_pid" "$s" "$logs/window.play.threads.txt")
  stop_window
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): *\([0-9]*\)/\1/p' "$logs/window.play.txt.time")
  row "window CPU, ${s} s of play without input" "$cpu %" "< 1 %" "$(met "$cpu" lt 1)"
  mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
  row "window peak memory (max RSS, play)" "$mb MB" "< 20 MB" "$(met "$mb" lt 20)"

  # Paused: the pause key, as a player presses it.
  start_window "$logs/window.paused.txt" --scene Game --dump "$logs/window.paused.json"
  sleep 1
  xdotool windowfocus --sync "$window_id" key --window "$window_id" p || true
  sleep 1
  cpu=$(cpu_percent "$game_pid" "$s" "$logs/window.paused.threads.txt")
  stop_window
  if grep -q '"paused": true' "$logs/window.paused.json"; then
    row "window CPU, ${s} s paused" "$cpu %" "< 0.1 %" "$(met "$cpu" lt 0.1)"
  else
    row "window CPU, ${s} s paused" "not paused" "< 0.1 %" "no"
  fi

  # The menu, the first scene.
  start_window "$logs/window.menu.txt"
  sleep 1
  cpu=$(cpu_percent "$game_pid" "$s" "$logs/window.menu.threads.txt")
  stop_window
  row "window CPU, ${s} s in the menu" "$cpu %" "< 1 %" "$(met "$cpu" lt 1)"

  # The game's own frame step and wait between frames, clocked: game frames a second, how often
  # the loop woke, work per drawn frame, and how late frames started.
  local mode log fps wakes worst late label
  for mode in "Game" "Game --paused" "Menu"; do
    log=$logs/window_frames.${mode// /_}.txt
    label=${mode/ --paused/ paused}
    # shellcheck disable=SC2086 # the mode is two words on purpose
    "$build/bench/cellfall_window_frames" --scene $mode --seconds "$s" >"$log" 2>&1 ||
      { echo "run.sh: cellfall_window_frames failed (see $log)" >&2; exit 1; }
    fps=$(sed -n 's/.*: \([0-9.]*\) fps over.*/\1/p' "$log")
    wakes=$(sed -n 's/.* wakes (\([0-9.]*\) a second).*/\1/p' "$log")
    worst=$(sed -n 's/.*frame work worst \([0-9.]*\) ms.*/\1/p' "$log")
    late=$(sed -n 's/.*late worst \([0-9.]*\) ms.*/\1/p' "$log")
    row "window game frames per second, $label ($s s)" "$fps" ">= 59.5" "$(met "$fps" ge 59.5)"
    row "window loop wake-ups per second, $label" "$wakes" "-" "-"
    row "window worst frame work, $label" "$worst ms" "<= 16.7 ms" "$(met "$worst" le 16.7)"
    row "window latest frame start after its due time, $label" "$late ms" "<= 2 ms" "$(met "$late" le 2)"
  done
  # The same schedule slept by a program that does nothing else: what the machine itself adds.
  "$build/bench/cellfall_sleep_lateness" --seconds "$s" >"$logs/sleep_lateness.txt"
  late=$(sed -n 's/.*late worst \([0-9.]*\) ms, p99 \([0-9.]*\) ms.*/\1 ms (p99 \2 ms)/p' "$logs/sleep_lateness.txt")
  row "a bare sleep to the same 60 Hz due times: latest wake ($s s)" "$late" "-" "-"
}

if [ "$window_build" = 0 ]; then
  row "window measures" "not measured: this build has no window" "-" "-"
elif ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  row "window measures" "not measured: apt-get install xvfb xdotool" "-" "-"
else
  # A private X server on a display it picks itself, checked to be up (exits otherwise).
  # shellcheck source=tests/desktop/xvfb.sh
  source "$root/tests/desktop/xvfb.sh"
  start_xvfb 0 1080x1920
  window_rows
fi

# ---- the table -----------------------------------------------------------------------------------
{
  echo "measure|figure|target|met?"
  echo "---|---|---|---"
  printf '%s\n' "${rows[@]}"
} | awk -F'|' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    for (r = 1; r <= NR; r++) {
      line = ""
      for (i = 1; i <= 4; i++) {
        c = cell[r, i]
        if (c == "---") { c = ""; while (length(c) < w[i]) c = c "-" }
        line = line sprintf("%s%-*s", i > 1 ? " | " : "", w[i], c)
      }
      print line
    }
  }'
echo "(machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); details in $logs)"

# ---- beside its peers ------------------------------------------------------------------------------
echo
if [ "$window_build" = 1 ] && [ "$peers_build" = 1 ]; then
  echo "cellfall's window beside its peers (Xvfb 1280x1024, no GPU; medians of ${BENCH_RUNS:-3} interleaved runs, cellfall's range in brackets):"
  echo
  bash bench/peers.sh "$build" "$logs"
else
  echo "beside its peers: not measured (this build has no window, or no libx11-dev for cellfall_first_picture)"
fi
