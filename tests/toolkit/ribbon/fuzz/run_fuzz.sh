#!/bin/sh
# Builds the ribbon's fuzz target (its stored form) with clang and runs it
# for a bounded time (default 60 seconds): run_fuzz.sh [seconds] [build
# folder]. Exits non-zero when the fuzzer finds a crash, leak, overread or
# time-out; the failing input is left as crash-*/leak-*/timeout-* in the
# build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" toolkit_ribbon_fuzz toolkit_ribbon_fuzz_seeds

corpus=$build/fuzz-corpus/toolkit_ribbon
mkdir -p "$corpus"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/ribbon/fuzz/toolkit_ribbon_fuzz_seeds "$corpus"
cd "$build"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/ribbon/fuzz/toolkit_ribbon_fuzz -max_total_time="$seconds" -timeout=10 "$corpus"
