#!/usr/bin/env bash
# Sets everything up and runs every test:
#  1. the whole project built normally, every GoogleTest program through CTest, the window and
#     OpenGL tests under a virtual X server (Mesa llvmpipe);
#  2. the codec, archive, image, script and model tests again under AddressSanitizer + UBSan (clang);
#  3. each libFuzzer target for a bounded time ($DODARI_FUZZ_SECONDS, default 45 s).
# Failing pictures of the OpenGL tests are kept in build/test-output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DODARI_BUILD_DIR:-$root/build}
asan=${DODARI_ASAN_BUILD_DIR:-$root/build-asan}
jobs=${DODARI_JOBS:-$(nproc)}
fuzz_seconds=${DODARI_FUZZ_SECONDS:-45}

"$root/scripts/build.sh"
mkdir -p "$build/test-output"

echo "== tests" >&2
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" \
   ctest --output-on-failure -j "$jobs" --timeout 900)

echo "== sanitizer build" >&2
CC=clang CXX=clang++ cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDODARI_BUILD_APP=OFF -DDODARI_BUILD_BENCH=OFF -DDODARI_SANITIZE=ON -DDODARI_FUZZ=ON >/dev/null
asan_tests=()
fuzzers=()
for t in dcl_tests archive_tests image_tests script_tests render3d_tests; do
  grep -q "^build tests/.*/$t:" "$asan/build.ninja" 2>/dev/null && asan_tests+=("$t")
done
for f in fuzz_explode fuzz_pak_directory fuzz_tga fuzz_ftl fuzz_tea; do
  grep -q "^build fuzz/$f:" "$asan/build.ninja" 2>/dev/null && fuzzers+=("$f")
done
cmake --build "$asan" -j "$jobs" --target "${asan_tests[@]}" "${fuzzers[@]}"
# Fontconfig (under Qt's fonts, used by the script list's tests) keeps its caches until exit.
printf 'leak:libfontconfig\n' > "$asan/lsan.supp"
(cd "$asan" && LSAN_OPTIONS="suppressions=$asan/lsan.supp" \
   ctest --output-on-failure -R "^($(IFS='|'; echo "${asan_tests[*]}"))\$")

# The model and animation fuzzers start from the sample game's FTL and TEA entries, each followed
# by the fuzzer's knob bytes: 48 bytes of 1 for fuzz_ftl (one model), 32 zero bytes for fuzz_tea.
seeds=$(mktemp -d)
"$build/tools/dodari_pak/dodari-pak" extract "$build"/sample-game/*.pak --to "$seeds" >/dev/null
mkdir -p "$asan/fuzz-corpus/fuzz_ftl" "$asan/fuzz-corpus/fuzz_tea"
while IFS= read -r -d '' f; do
  { cat "$f"; head -c 48 /dev/zero | tr '\0' '\1'; } > "$asan/fuzz-corpus/fuzz_ftl/seed-$(basename "$f")"
done < <(find "$seeds" -iname '*.ftl' -print0)
while IFS= read -r -d '' f; do
  { cat "$f"; head -c 32 /dev/zero; } > "$asan/fuzz-corpus/fuzz_tea/seed-$(basename "$f")"
done < <(find "$seeds" -iname '*.tea' -print0)
rm -rf "$seeds"

echo "== fuzzing, ${fuzz_seconds}s each" >&2
for f in "${fuzzers[@]}"; do
  corpus="$asan/fuzz-corpus/$f"
  mkdir -p "$corpus"
  "$asan/fuzz/$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" \
     > "$asan/fuzz-$f.log" 2>&1 || { tail -n 60 "$asan/fuzz-$f.log"; echo "fuzzer $f found a fault" >&2; exit 1; }
  echo "fuzz $f: $(grep -c '' "$asan/fuzz-$f.log") log lines, no finding" >&2
done
echo "all tests passed" >&2
