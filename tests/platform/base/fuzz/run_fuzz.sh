#!/bin/sh
# Builds the archive fuzz target of the platform base with clang and runs it
# for a bounded time (default 60 seconds): run_fuzz.sh [seconds] [build
# folder]. Exits non-zero when the fuzzer finds a crash, leak, overread or
# time-out; the failing input is left as crash-*/leak-*/timeout-* in the
# build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
mkdir -p "$build"
build=$(cd "$build" && pwd)
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" platform_base_fuzz platform_base_fuzz_seeds

# Seeds: the reader byte, a pick byte, then what the matching store writes.
corpus=$build/fuzz-corpus/platform_base_archive
mkdir -p "$corpus"
"$build"/tests/platform/base/fuzz/platform_base_fuzz_seeds "$corpus"

cd "$build"
./tests/platform/base/fuzz/platform_base_fuzz "$corpus" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
