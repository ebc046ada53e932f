#!/usr/bin/env bash
# The browser build's figures beside the native ones, in one run on this machine: what a first
# visit downloads (gzip), how soon the first frame is drawn and the longest main-thread task after
# it (headless Chromium on loopback), and the game logic's time per frame under node against the
# native release build on bench/'s empty and nearly full boards. See bench/RESULTS.md.
#
#   bash bench/web_run.sh        # builds what it measures (the web deps from their cache)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export CELLFALL_WEB_DEPS=${CELLFALL_WEB_DEPS:-$(bash tools/build-web-deps.sh)}
cmake --preset release >/dev/null
cmake --build --preset release -j8 --target cellfall_frame_timer >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web -j8 --target cellfall_frame_timer cellfall_web_site >/dev/null
site=$root/build/web/site

gz() { gzip -9 -c "$1" | wc -c; }
total=0
sizes=""
for f in cellfall.wasm cellfall.data cellfall.js; do
  raw=$(wc -c <"$site/$f")
  packed=$(gz "$site/$f")
  total=$((total + packed))
  sizes+=$(printf '%-14s %9d bytes, %9d gzip\n' "$f" "$raw" "$packed")$'\n'
done

native=$("$root/build/release/bench/cellfall_frame_timer")
web=$(node --no-experimental-fetch "$root/build/web/bench/web/cellfall_frame_timer.js")
ns() { sed -n "s/.*$1 \([0-9.]*\) ns.*/\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a / b}'; }

python3 tools/serve_web.py --port 0 --quiet "$site" >"$root/build/web/bench-serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q http "$root/build/web/bench-serve.log" && break; sleep 0.1; done
origin=$(sed -n 's|^cellfall: \(http://[^/]*\)/$|\1|p' "$root/build/web/bench-serve.log")
page=$(node bench/web_page_bench.mjs "$origin" 5)

echo "== transfer (first visit)"
printf '%s' "$sizes"
printf 'total gzip     %9d bytes = %.2f MB (target <= 2.5 MB)\n' "$total" "$(awk -v t="$total" 'BEGIN{print t / 1e6}')"
echo "== page (headless Chromium, loopback, 390x844 at DPR 3)"
echo "$page (targets: <= 400 ms; no task over 200 ms)"
echo "== logic per frame (fastest of 7 rounds of 2000 frames)"
echo "native  $native"
echo "node    $web"
echo "node/native: empty $(ratio "$(ns empty "$web")" "$(ns empty "$native")"), full $(ratio "$(ns full "$web")" "$(ns full "$native")") (target <= 2)"
