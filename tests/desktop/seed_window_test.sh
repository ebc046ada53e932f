#!/usr/bin/env bash
# Every start of the window deals new pieces: two starts without --seed pick different seeds (each
# named in its recording and its log) and, but for a rare chance, different first pieces; each
# recording replays headless to its own window's state. The headless runner keeps seed 1.
# Usage: seed_window_test.sh CELLFALL_BINARY OUTPUT_FOLDER
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdpyinfo python3
start_xvfb 500
store=$(mktemp -d)
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$store"; }
trap cleanup EXIT

frames=20
# deal N: a start of the window in "Game", recorded, its first pieces in $out/start-N.json.
deal() {
  rm -rf "${store:?}"/*
  "$bin" --scene Game --store "$store" --frames "$frames" --record "$out/start-$1-recording.txt" \
    --dump "$out/start-$1.json" >"$out/start-$1.log" 2>&1
}
# pieces FILE: the active piece and the queue, one line.
pieces() {
  python3 -c 'import json,sys; g=json.load(open(sys.argv[1]))["game"]; print(g["active"]["name"], *g["queue"])' "$1"
}
seed_of() { head -1 "$1" | sed -n 's/.*(seed \([0-9]*\),.*/\1/p'; }

deal 1
deal 2
s1=$(seed_of "$out/start-1-recording.txt")
s2=$(seed_of "$out/start-2-recording.txt")
if [[ -z "$s1" || "$s1" == "$s2" ]]; then
  echo "FAIL: two starts used the seeds '$s1' and '$s2'"; exit 1
fi
for n in 1 2; do
  seed=$(seed_of "$out/start-$n-recording.txt")
  python3 -c 'import json,sys; sys.exit(0 if "desktop: seed "+sys.argv[2] in json.load(open(sys.argv[1]))["log"] else 1)' \
    "$out/start-$n.json" "$seed" || { echo "FAIL: start $n's log does not name its seed $seed"; exit 1; }
done
# Four pieces out of seven kinds alike by chance: about one start in 2,400. A third start settles it.
if [[ "$(pieces "$out/start-1.json")" == "$(pieces "$out/start-2.json")" ]]; then
  deal 3
  if [[ "$(pieces "$out/start-3.json")" == "$(pieces "$out/start-1.json")" ]]; then
    echo "FAIL: three starts dealt the same pieces: $(pieces "$out/start-1.json")"; exit 1
  fi
fi
for n in 1 2; do
  replay_headless "$bin" "$out/start-$n-recording.txt" "$frames" "$out/start-$n.json" "$out/replay-$n.json"
done

# The headless runner: seed 1 unless told, the same pieces every run.
"$bin" --headless --scene Game --frames "$frames" --dump "$out/headless-default.json"
"$bin" --headless --scene Game --seed 1 --frames "$frames" --dump "$out/headless-seed-1.json"
if [[ "$(pieces "$out/headless-default.json")" != "$(pieces "$out/headless-seed-1.json")" ]]; then
  echo "FAIL: the headless default is not seed 1"; exit 1
fi
echo "PASS: seeds $s1 and $s2; pieces $(pieces "$out/start-1.json") / $(pieces "$out/start-2.json"); headless $(pieces "$out/headless-default.json")"
