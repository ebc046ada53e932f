# Sourced by the long-run scripts (soak.sh, store-rounds.sh): builds TARGETs in the bench preset
# (the release build with its tests, in build/release), or, when DIR is not empty, in DIR without SDL; sets $build to the folder.
#   release_build DIR TARGET...
release_build() {
  build=$1
  shift
  if [[ -z $build ]]; then
    bash tools/install-deps.sh tests
    cmake --preset bench >/dev/null
    build=build/release
  else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCELLFALL_WERROR=ON -DCELLFALL_BUILD_SDL=OFF >/dev/null
  fi
  cmake --build "$build" --target "$@" -j "$(nproc)"
}
