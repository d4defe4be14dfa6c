#!/bin/sh
# Builds the fuzz target of the window's stored state (the keyed registry
# values of the pane arrangement, the ribbon and the command bars, loaded,
# checked and saved by the running program) with clang and runs it for a
# bounded time (default 60 seconds): run_fuzz.sh [seconds] [build folder].
# Exits non-zero when the fuzzer finds a crash, leak, overread, time-out or
# a start that loses the trees, the ribbon or the work area; the failing
# input is left as crash-*/leak-*/timeout-* in the build folder.
# Each input starts and closes the program twice: 0.5 to 2 inputs a second
# on the shared development machine (207 in a 7-minute run).
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build-fuzz-app}

# Scripts may run side by side on one build folder (CI runs two at a time):
# its configure and build hold the folder's lock, the fuzzing does not.
mkdir -p "$build"
exec 9>"$build/.fuzz-build-lock"
flock 9
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link" \
  -DPRAVENOR_SANITIZE=ON -DPRAVENOR_FUZZ=ON \
  -DPRAVENOR_ONLY="platform/base;platform/system;platform/window;platform/gdi;platform/ado;platform/shell;platform/framework;platform/controls;resources;toolkit/common;toolkit/markup;toolkit/report;toolkit/controls;toolkit/commandbars;toolkit/themes;toolkit/tabmanager;toolkit/ribbon;toolkit/docking;app/data;app/reminders;app/views;app/mainframe;app" >/dev/null
cmake --build "$build" --target app_mainframe_fuzz
flock -u 9

# Seeds: the stored keys of a settings file a user left (the trees' pane
# floated and the other pinned to a strip, a control added to the quick
# access toolbar); the dictionary holds the value names and forms the
# loaders read.
here=$(cd "$(dirname "$0")" && pwd)
corpus=$build/fuzz-corpus/app_mainframe
mkdir -p "$corpus"
cp "$here"/seeds/customised "$corpus"/

# The program reports refused stores on stderr by design: that stream is
# closed for it (the fuzzer and the sanitizers keep theirs).
cd "$build"
PRAVENOR_HEADLESS=1 ./tests/app/mainframe/fuzz/app_mainframe_fuzz "$corpus" -dict="$here"/seeds/store.dict \
  -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=3072 -close_fd_mask=2 -print_final_stats=1
