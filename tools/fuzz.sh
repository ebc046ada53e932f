#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and runs each one for
# SECONDS (default 60), several at a time. Exits 1 when any target finds a crash, a leak, a hang,
# undefined behaviour or a broken round trip; the input that did it is kept under
# build/fuzz/findings/<target>/. Set CELLFALL_FUZZ_BUILD to build somewhere else.
#
#   tools/fuzz.sh [SECONDS [TARGET...]]     TARGET: scene template script command_line store
#                                           rotation input_map scores (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  echo "usage: tools/fuzz.sh [SECONDS [TARGET...]]   (SECONDS: a whole number of 1 or more, default 60;" >&2
  echo "       TARGET: scene, template, script, command_line, store, rotation, input_map or scores)" >&2
  exit 2
}
seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
shift $(( $# > 0 ? 1 : 0 ))
targets=(scene template script command_line store rotation input_map scores)
(( $# > 0 )) && targets=("$@")
for name in "${targets[@]}"; do
  [[ $name =~ ^(scene|template|script|command_line|store|rotation|input_map|scores)$ ]] || usage
done

build=${CELLFALL_FUZZ_BUILD:-$root/build/fuzz}

bash tools/install-deps.sh tests
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCELLFALL_BUILD_FUZZ=ON \
  -DCELLFALL_BUILD_SDL=OFF -DCELLFALL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$(nproc)"

# The committed seeds are only read; what the run discovers goes to a corpus in the build folder,
# so a run never changes the work tree. The live data files are seeds too, so a changed scene or
# table is explored without copying it into fuzz/corpus first.
extra_seeds() {
  case $1 in
    scene) echo "$root/assets/scenes" ;;
    template) echo "$root/assets/pieces" ;;
    rotation) echo "$root/assets/rotation" ;;
  esac
}

# The JSON targets get a dictionary: JSON syntax and the file formats' keys, plus every registered
# component type, field and operation name, taken from the sources so it follows them.
mkdir -p "$build/logs" "$build/dict"
{
  cat fuzz/json.dict
  grep -rhoE '(Register<[A-Za-z0-9_:]+>\(|\.Field\(|\.Operation\()"[A-Za-z0-9_]+"' engine game |
    grep -oE '"[A-Za-z0-9_]+"' | sort -u | sed 's/^"\(.*\)"$/"\\"\1\\""/'
} >"$build/dict/scene.dict"

dictionary() {
  case $1 in
    scene | template) echo "-dict=$build/dict/scene.dict" ;;
    rotation | input_map) echo "-dict=$root/fuzz/json.dict" ;;
  esac
}

run_one() {
  local name=$1 work="$build/corpus/$1" found="$build/findings/$1"
  mkdir -p "$work" "$found"
  local seeds=("$root/fuzz/corpus/$name")
  local more
  more=$(extra_seeds "$name")
  [ -n "$more" ] && seeds+=("$more")
  local flags=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -print_funcs=0
               -artifact_prefix="$found/")
  local dict
  dict=$(dictionary "$name")
  [ -n "$dict" ] && flags+=("$dict")
  local rc=0
  # -timeout: a single input that runs for 25 s is a hang, not a slow machine.
  "$build/fuzz/${name}_fuzz" "${flags[@]}" "$work" "${seeds[@]}" >"$build/logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$name.rc"
}

started="$build/logs/started"
touch "$started"
rm -f "$build"/logs/*.rc
for name in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= $(nproc) )); do sleep 1; done
  run_one "$name" &
done
wait

passed=0
failed=0
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  rc=$(cat "$build/logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1 || true)
  cov=$(grep -ao 'cov: [0-9]*' "$log" 2>/dev/null | tail -1 | cut -d' ' -f2 || true)
  if [ "$rc" = 0 ]; then
    passed=$((passed + 1))
    echo "fuzz: $name: ok, ${runs:-?} runs, coverage ${cov:-?} edges"
  else
    failed=$((failed + 1))
    echo "fuzz: $name: FINDING (exit $rc) after ${runs:-?} runs; log $log"
    grep -aE '^(==[0-9]+==ERROR|SUMMARY|fuzz: )|runtime error:|terminate called|what\(\)|deadly signal' "$log" | head -5 | sed 's/^/  /' || true
    find "$build/findings/$name" -type f -newer "$started" | while read -r f; do
      echo "  input: $f   (replay: $build/fuzz/${name}_fuzz $f)"
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
(( failed == 0 ))
