#!/bin/sh
# Builds the ribbon's fuzz target (its stored form) with clang and runs it
# for a bounded time (default 60 seconds): run_fuzz.sh [seconds] [build
# folder]. Exits non-zero when the fuzzer finds a crash, leak, overread or
# time-out; the failing input is left as crash-*/leak-*/timeout-* in the
# build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build-fuzz-ribbon}

# Scripts may run side by side on one build folder (CI runs two at a time):
# its configure and build hold the folder's lock, the fuzzing does not.
mkdir -p "$build"
exec 9>"$build/.fuzz-build-lock"
flock 9
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DPRAVENOR_SANITIZE=ON -DPRAVENOR_FUZZ=ON \
  -DPRAVENOR_ONLY="platform/base;platform/system;platform/window;platform/gdi;platform/ado;platform/shell;platform/framework;platform/controls;resources;toolkit/common;toolkit/markup;toolkit/report;toolkit/controls;toolkit/commandbars;toolkit/themes;toolkit/tabmanager;toolkit/ribbon" >/dev/null
cmake --build "$build" --target toolkit_ribbon_fuzz toolkit_ribbon_fuzz_seeds
flock -u 9

corpus=$build/fuzz-corpus/toolkit_ribbon
mkdir -p "$corpus"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/ribbon/fuzz/toolkit_ribbon_fuzz_seeds "$corpus"
cd "$build"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/ribbon/fuzz/toolkit_ribbon_fuzz -max_total_time="$seconds" -timeout=10 "$corpus"
