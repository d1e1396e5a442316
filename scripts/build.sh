#!/usr/bin/env bash
# Configures and builds DodAri Viewer (viewer, command-line tool, sample game, tests, benchmarks)
# into build/ (or $DODARI_BUILD_DIR). The sample game is generated into build/sample-game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DODARI_BUILD_DIR:-$root/build}
jobs=${DODARI_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"
# A compiler cache, where one is installed, makes rebuilds in several work trees cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${DODARI_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
