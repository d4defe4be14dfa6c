#!/bin/sh
# Builds the command bars' fuzz targets (the stored form of a bar's controls,
# the stored bars, the stored options, the stored accelerators, the status
# bar's stored panes) with clang and runs each for a
# bounded time (default 60 seconds):
# run_fuzz.sh [seconds] [build folder]. Exits non-zero when the fuzzer finds
# a crash, leak, overread or time-out; the failing input is left as
# crash-*/leak-*/timeout-* in the build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" toolkit_commandbars_fuzz toolkit_commandbars_fuzz_seeds \
  toolkit_commandbars_options_fuzz toolkit_commandbars_options_fuzz_seeds toolkit_commandbars_shortcuts_fuzz \
  toolkit_commandbars_blob_fuzz toolkit_commandbars_blob_fuzz_seeds toolkit_commandbars_statusbar_fuzz

corpus=$build/fuzz-corpus/toolkit_commandbars
mkdir -p "$corpus"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/commandbars/fuzz/toolkit_commandbars_fuzz_seeds "$corpus"
options=$build/fuzz-corpus/toolkit_commandbars_options
mkdir -p "$options"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/commandbars/fuzz/toolkit_commandbars_options_fuzz_seeds "$options"
blob=$build/fuzz-corpus/toolkit_commandbars_blob
mkdir -p "$blob"
PRAVENOR_HEADLESS=1 "$build"/tests/toolkit/commandbars/fuzz/toolkit_commandbars_blob_fuzz_seeds "$blob"

# Accelerator seeds: mode byte (0 profile, 1 archive), version or schema
# byte, then the stored bytes.
shortcuts=$build/fuzz-corpus/toolkit_commandbars_shortcuts
mkdir -p "$shortcuts"
python3 - "$shortcuts" <<'PY'
import os, struct, sys
out = sys.argv[1]
rec12 = struct.pack('<iBBHBBH', 500, 9, 0, 0x4B, 9, 0, 0x43) + struct.pack('<iBBHBBH', 7, 1, 0, 0x70, 0, 0, 0)
rec6 = struct.pack('<BBHH', 9, 0, 0x44, 301) + struct.pack('<BBHH', 2, 0, 3, 302)
seeds = {
    'profile1': bytes([0, 1]) + rec12,
    'profile0': bytes([0, 0]) + rec6,
    'archive38': bytes([1, 1]) + struct.pack('<H', 2) + rec12,
    'archive32': bytes([1, 0]) + struct.pack('<H', 2) + rec6,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

# Status-bar pane lists, as UTF-16 text.
panes=$build/fuzz-corpus/toolkit_commandbars_statusbar
mkdir -p "$panes"
python3 - "$panes" <<'PY'
import os, sys
out = sys.argv[1]
seeds = {'all': '0=1;59137=1;59138=0;59139=1', 'lines': '59137=0\n59138=1\r\n7=0', 'bad': 'x=1;5;5=1=2;=0;;'}
for name, text in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(text.encode('utf-16-le'))
PY

cd "$build"
PRAVENOR_HEADLESS=1 ./tests/toolkit/commandbars/fuzz/toolkit_commandbars_fuzz "$corpus" -max_total_time="$seconds" \
  -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
PRAVENOR_HEADLESS=1 ./tests/toolkit/commandbars/fuzz/toolkit_commandbars_options_fuzz "$options" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
PRAVENOR_HEADLESS=1 ./tests/toolkit/commandbars/fuzz/toolkit_commandbars_shortcuts_fuzz "$shortcuts" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
PRAVENOR_HEADLESS=1 ./tests/toolkit/commandbars/fuzz/toolkit_commandbars_blob_fuzz "$blob" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
PRAVENOR_HEADLESS=1 ./tests/toolkit/commandbars/fuzz/toolkit_commandbars_statusbar_fuzz "$panes" \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
