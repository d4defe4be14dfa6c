#!/bin/sh
# Builds the stored-layout fuzz target of the docking panes with clang and
# runs it for a bounded time (default 60 seconds): run_fuzz.sh [seconds]
# [build folder]. Exits non-zero when the fuzzer finds a crash, leak,
# overread or time-out; the failing input is left as
# crash-*/leak-*/timeout-* in the build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build-fuzz-docking}

# Scripts may run side by side on one build folder (CI runs two at a time):
# its configure and build hold the folder's lock, the fuzzing does not.
mkdir -p "$build"
exec 9>"$build/.fuzz-build-lock"
flock 9
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DPRAVENOR_SANITIZE=ON -DPRAVENOR_FUZZ=ON \
  -DPRAVENOR_ONLY="platform/base;platform/system;platform/window;platform/gdi;platform/ado;platform/shell;platform/framework;platform/controls;resources;toolkit/common;toolkit/markup;toolkit/report;toolkit/controls;toolkit/commandbars;toolkit/themes;toolkit/tabmanager;toolkit/docking" >/dev/null
cmake --build "$build" --target toolkit_docking_fuzz toolkit_docking_fuzz_seeds
flock -u 9

corpus=$build/fuzz-corpus/toolkit_docking
mkdir -p "$corpus"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/docking/fuzz/toolkit_docking_fuzz_seeds "$corpus"

cd "$build"
PRAVENOR_HEADLESS=1 ./tests/toolkit/docking/fuzz/toolkit_docking_fuzz "$corpus" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
