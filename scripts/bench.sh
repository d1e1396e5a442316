#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all; every figure comes with the peak memory of
# the same run (the peak_MiB counter). GL benchmarks run under a virtual X server.
# Results: build-release/bench-results/<name>.txt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DODARI_RELEASE_BUILD_DIR:-$root/build-release}
jobs=${DODARI_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDODARI_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
mkdir -p "$build/bench-results"
for b in "$build"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  name=$(basename "$b")
  [ -n "${1:-}" ] && [[ "$name" != *"$1"* ]] && continue
  echo "== $name" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    | tee "$build/bench-results/$name.txt"
done
