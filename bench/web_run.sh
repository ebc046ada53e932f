#!/usr/bin/env bash
# The browser build's figures beside the native ones, in one run on this machine: what a first
# visit downloads (the files as the site's server sends them to a browser that takes Brotli, and
# unpacked), how soon the first frame is drawn, at the machine's own speed and at CPU x4 (a low
# phone), and the longest main-thread task after it (headless Chromium on loopback), and the game logic's time per frame under node against the
# native release build on bench/'s empty and nearly full boards. See bench/RESULTS.md.
#
#   bash bench/web_run.sh        # builds what it measures (the web deps from their cache)
#
# WEB_BENCH_ROUNDS (default 9) fresh page loads at x1, WEB_BENCH_SLOW_ROUNDS (default 5) at CPU
# x4; WEB_BENCH_RUNS (default 5) runs of the logic
# timer, native and node in turn; WEB_BENCH_TRACE=FILE keeps one more page load's Chrome trace;
# WEB_BENCH_IDLE_SECONDS (default 20) how long each idle state is measured; WEB_BENCH_TOUCHES
# (default 25) touches per situation for input to picture.
# The raw output is left in build/web/bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${WEB_BENCH_ROUNDS:-9}
slow_rounds=${WEB_BENCH_SLOW_ROUNDS:-5}
runs=${WEB_BENCH_RUNS:-5}
logs=$root/build/web/bench-logs
export CELLFALL_WEB_DEPS=${CELLFALL_WEB_DEPS:-$(bash tools/build-web-deps.sh)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" --target cellfall cellfall_frame_timer cellfall_launch_timer cellfall_resume_timer >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)" --target cellfall_frame_timer cellfall_resume_timer cellfall_web_site >/dev/null
site=$root/build/web/site
rm -rf "$logs"
mkdir -p "$logs"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)" >"$logs/load.txt"

# Transfer: each file as the site's server sends it to a browser that takes Brotli (the .br copy
# made at build time, else the file itself), and the files unpacked.
total=0
plain=0
split=""
for f in cellfall.wasm cellfall.data cellfall.js; do
  packed=$(wc -c <"$site/$f")
  [ -f "$site/$f.br" ] && packed=$(wc -c <"$site/$f.br")
  size=$(wc -c <"$site/$f")
  total=$((total + packed))
  plain=$((plain + size))
  split+="${f#cellfall.} $(awk -v p="$packed" 'BEGIN{printf "%.2f", p / 1e6}') + "
  printf '%-14s %9d bytes, %9d sent (br)\n' "$f" "$size" "$packed" >>"$logs/transfer.txt"
done
split=${split% + }
native_size=$(tar -czf - -C "$root/build/release/app" cellfall -C "$root" assets | wc -c)

# Logic per frame: native and node in turn, so that both see the same load.
for i in $(seq "$runs"); do
  "$root/build/release/bench/cellfall_frame_timer" >>"$logs/logic.native.txt"
  node --no-experimental-fetch "$root/build/web/bench/web/cellfall_frame_timer.js" >>"$logs/logic.node.txt"
done
# The median of the runs' figures (each the fastest of its rounds) for a board.
ns() { sed -n "s/.* $1 \([0-9.]*\) ns.*/\1/p" "$2" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
native_empty=$(ns empty "$logs/logic.native.txt")
native_full=$(ns full "$logs/logic.native.txt")
node_empty=$(ns empty "$logs/logic.node.txt")
node_full=$(ns full "$logs/logic.node.txt")

# A ten-minute game in play brought back from its record, native and node (the page's replay is
# node's code in the browser's V8).
"$root/build/release/bench/cellfall_resume_timer" 10 >"$logs/resume.native.txt"
node --no-experimental-fetch "$root/build/web/bench/web/cellfall_resume_timer.js" 10 >"$logs/resume.node.txt"
resumed() { sed -n 's/.* brought back in \([0-9.]*\) ms.*/\1/p' "$1"; }
resume_native=$(resumed "$logs/resume.native.txt")
resume_node=$(resumed "$logs/resume.node.txt")

# The native start-up beside the page's: exec to the end of the first frame of the menu, headless.
"$root/build/release/bench/cellfall_launch_timer" --runs 30 -- "$root/build/release/app/cellfall" --headless \
  --scene Menu --frames 1 >"$logs/launch.native.txt"
native_start=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$logs/launch.native.txt")

python3 tools/serve_web.py --port 0 --quiet "$site" >"$logs/serve.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q http "$logs/serve.txt" && break; sleep 0.1; done
origin=$(sed -n 's|^cellfall: \(http://[^/]*\)/$|\1|p' "$logs/serve.txt")
node bench/web_page_bench.mjs "$origin" "$rounds" ${WEB_BENCH_TRACE:+"$WEB_BENCH_TRACE"} >"$logs/page.txt"
WEB_BENCH_CPU=4 node bench/web_page_bench.mjs "$origin" "$slow_rounds" >"$logs/page.cpu4.txt"
# Idle and slow-CPU figures: animation frames a second and CPU in the menu, paused and hidden,
# beside an empty page; game frames a second at CPU x4; the idle menu's GPU side repainting what
# changed beside repainting everything (bench/web_idle_bench.mjs).
node bench/web_idle_bench.mjs "$origin" "${WEB_BENCH_IDLE_SECONDS:-20}" >"$logs/idle.txt"
# Input to picture: a tap on the menu's sound switch while the page sleeps, a touch-down on
# RightButton in play, at CPU x1 and x4 (bench/web_input_bench.mjs).
node bench/web_input_bench.mjs "$origin" "${WEB_BENCH_TOUCHES:-25}" >"$logs/input.txt"
first=$(sed -n 's/^first_frame_ms \([0-9]*\).*/\1/p' "$logs/page.txt")
first_range=$(sed -n 's/^first_frame_ms [0-9]* (\(.*\))/\1/p' "$logs/page.txt")
slow=$(sed -n 's/^first_frame_ms \([0-9]*\).*/\1/p' "$logs/page.cpu4.txt")
slow_range=$(sed -n 's/^first_frame_ms [0-9]* (\(.*\))/\1/p' "$logs/page.cpu4.txt")
longest=$(sed -n 's/^longest_task_after_ms \([0-9]*\)/\1/p' "$logs/page.txt")
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$logs/load.txt"

met() { awk -v v="$1" -v t="$2" 'BEGIN{print (v <= t) ? "yes" : "no"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a / b}'; }
row() { printf '%-44s | %-22s | %-22s | %-8s | %s\n' "$@"; }
row "measure" "web" "native" "target" "met?"
row "$(printf '%.44s' --------------------------------------------)" "----------------------" "----------------------" "--------" "----"
row "transfer, as sent: Brotli (wasm + data + js)" "$(awk -v t="$total" 'BEGIN{printf "%.2f MB", t / 1e6}')" \
  "$(awk -v t="$native_size" 'BEGIN{printf "%.2f MB (program+assets)", t / 1e6}')" "<= 2.5 MB" \
  "$(met "$total" 2500000)"
row "  split: wasm + data + js (MB)" "$split" "" "" ""
row "  the same files unpacked" "$(awk -v t="$plain" 'BEGIN{printf "%.2f MB", t / 1e6}')" "" "" ""
row "first frame after navigation (median)" "$first ms" "$native_start ms (headless)" "<= 400" "$(met "$first" 400)"
row "first frame at CPU x4 (median)" "$slow ms" "-" "<= 400" "$(met "$slow" 400)"
# The browser reports tasks of 50 ms and more only: 0 is "none that long".
shown_longest="$longest ms"
[ "$longest" = 0 ] && shown_longest="none >= 50 ms"
row "longest main-thread task after it" "$shown_longest" "-" "<= 200" "$(met "$longest" 200)"
row "logic per frame, empty board" "$node_empty ns (node)" "$native_empty ns" "-" "-"
row "logic per frame, nearly full board" "$node_full ns (node)" "$native_full ns" "-" "-"
r_empty=$(ratio "$node_empty" "$native_empty")
r_full=$(ratio "$node_full" "$native_full")
row "logic, node / native, empty board" "$r_empty" "1" "<= 2" "$(met "$r_empty" 2)"
row "logic, node / native, nearly full board" "$r_full" "1" "<= 2" "$(met "$r_full" 2)"
row "a 10-minute game brought back" "$resume_node ms (node)" "$resume_native ms" "<= 100" "$(met "$resume_node" 100)"
echo
echo "page: $rounds fresh loads in headless Chromium (loopback, 390x844 at DPR 3); first frame $first_range"
echo "page at CPU x4: $slow_rounds fresh loads; first frame $slow_range"
echo "logic: median of $runs runs each (each the fastest of 15 rounds of 2000 frames after a second's warm-up)"
cat "$logs/load.txt"
echo
sed -n '/^start-up/,$p' "$logs/page.txt"
echo
echo "idle and slow CPU (targets: paused <= 2 animation frames a second, idle menu <= 12; renderer CPU"
echo "in the menu and paused <= 1.5 x the empty page's; >= 59 game frames a second at CPU x4):"
cat "$logs/idle.txt"
echo
echo "input to picture (target: <= one frame, 16.7 ms, after the touch), from the touch's timeStamp to the"
echo "start of the animation frame after the one that drew the change (when the compositor shows it):"
cat "$logs/input.txt"
