#!/bin/sh
# Builds the HTTP reply and RTF fuzz targets with clang and runs each for a
# bounded time (default 60 seconds): run_fuzz.sh [seconds] [build folder].
# Exits non-zero when the fuzzer finds a crash, leak, overread or time-out;
# the failing input is left as crash-*/leak-*/timeout-* in the build folder.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
mkdir -p "$build"
build=$(cd "$build" && pwd)
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" platform_shell_fuzz platform_shell_rtf_fuzz

# Seeds: the first byte holds the options (cap, way of reading), then the
# reply as a server sends it.
corpus=$build/fuzz-corpus/platform_shell
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import os, sys
out = sys.argv[1]
seeds = {
    'ok': b'\x00HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Type: text/plain\r\n\r\n0',
    'lines': b'\x04HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n1\r\n2\n\r\n35',
    'no-length': b'\x08HTTP/1.0 200 OK\r\n\r\n0\r\n\r\n',
    'chunked': b'\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n0\r\n0\r\n\r\n',
    'redirect': b'\x00HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:9/x\r\nContent-Length: 1\r\n\r\n0',
    'continue': b'\x00HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n-1',
    'capped': b'\x02HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n' + b'9' * 40,
    'cut-headers': b'\x00HTTP/1.1 200 OK\r\nContent-Len',
    'error': b'\x0cHTTP/1.1 500 Internal Server Error\r\nContent-Length: 1\r\n\r\n0',
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

cd "$build"
./tests/platform/shell/fuzz/platform_shell_fuzz "$corpus" -max_total_time="$seconds" -max_len=4096 \
  -timeout=15 -rss_limit_mb=2048 -print_final_stats=1

# RTF as the reminder and detail views stream it in: seeds from the subset
# callers write, a colour table, escapes, nesting and a cut-off document.
rtf=$build/fuzz-corpus/platform_shell_rtf
mkdir -p "$rtf"
python3 - "$rtf" <<'PY'
import os, sys
out = sys.argv[1]
seeds = {
    'plain': rb'{\rtf1\ansi Hello\par}',
    'runs': rb'{\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\f0\fs20 a{\b bold}\cf1 red\i x\i0\par\qc centred\par}',
    'escapes': rb"{\rtf1 \'c4\'e3\u20320?\{\}\\ tab\tab line\line end}",
    'nested': rb'{\rtf1{{{{{{\*\generator x;}}}}}}}',
    'cut': rb'{\rtf1\ansi{\colortbl;\red12',
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
./tests/platform/shell/fuzz/platform_shell_rtf_fuzz "$rtf" -max_total_time="$seconds" -max_len=4096 \
  -timeout=15 -rss_limit_mb=2048 -print_final_stats=1
