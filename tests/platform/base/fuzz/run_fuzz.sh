#!/bin/sh
# Builds the archive fuzz target of the platform base with clang and runs it
# for a bounded time (default 60 seconds): run_fuzz.sh [seconds] [build
# folder]. Exits non-zero when the fuzzer finds a crash, leak, overread or
# time-out; the failing input is left as crash-*/leak-*/timeout-* in the
# build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build-fuzz-base}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Scripts may run side by side on one build folder (CI runs two at a time):
# its configure and build hold the folder's lock, the fuzzing does not.
exec 9>"$build/.fuzz-build-lock"
flock 9
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DPRAVENOR_SANITIZE=ON -DPRAVENOR_FUZZ=ON \
  -DPRAVENOR_ONLY="platform/base" >/dev/null
cmake --build "$build" --target platform_base_fuzz platform_base_fuzz_seeds
flock -u 9

# Seeds: the reader byte, a pick byte, then what the matching store writes.
corpus=$build/fuzz-corpus/platform_base_archive
mkdir -p "$corpus"
"$build"/tests/platform/base/fuzz/platform_base_fuzz_seeds "$corpus"

cd "$build"
./tests/platform/base/fuzz/platform_base_fuzz "$corpus" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
