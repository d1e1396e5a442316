#!/usr/bin/env bash
# Sets everything up and opens the viewer on the bundled sample game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DODARI_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
export DODARI_GAME_DIR=${DODARI_GAME_DIR:-$build/sample-game}
exec "$build/src/app/dodari" "$@"
