#!/bin/sh
# Builds the stored-layout fuzz target of the docking panes with clang and
# runs it for a bounded time (default 60 seconds): run_fuzz.sh [seconds]
# [build folder]. Exits non-zero when the fuzzer finds a crash, leak,
# overread or time-out; the failing input is left as
# crash-*/leak-*/timeout-* in the build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" toolkit_docking_fuzz toolkit_docking_fuzz_seeds

corpus=$build/fuzz-corpus/toolkit_docking
mkdir -p "$corpus"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/docking/fuzz/toolkit_docking_fuzz_seeds "$corpus"

cd "$build"
PRAVENOR_HEADLESS=1 ./tests/toolkit/docking/fuzz/toolkit_docking_fuzz "$corpus" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
