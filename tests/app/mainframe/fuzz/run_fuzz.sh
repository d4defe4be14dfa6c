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
build=${2:-$root/build/test}
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" app_mainframe_fuzz

# Seeds: the stored keys of a settings file a user left (the trees' pane
# floated and the other pinned to a strip, a control added to the quick
# access toolbar), and the arrangement of both trees floated in one
# container with the date tree's pane listed out of it and no last holder
# (it stayed closed at every start); the dictionary holds the value names
# and forms the loaders read.
here=$(cd "$(dirname "$0")" && pwd)
corpus=$build/fuzz-corpus/app_mainframe
mkdir -p "$corpus"
cp "$here"/seeds/customised "$here"/seeds/floated-date-out "$corpus"/

# The program reports refused stores on stderr by design: that stream is
# closed for it (the fuzzer and the sanitizers keep theirs).
cd "$build"
PRAVENOR_HEADLESS=1 ./tests/app/mainframe/fuzz/app_mainframe_fuzz "$corpus" -dict="$here"/seeds/store.dict \
  -max_total_time="$seconds" -max_len=8192 -timeout=30 -rss_limit_mb=3072 -close_fd_mask=2 -print_final_stats=1
