#!/bin/sh
# Builds the registry-file, INI-file and resource-blob fuzz targets with clang and runs
# each for a bounded time (default 60 seconds): run_fuzz.sh [seconds]
# [build folder].
# Exits non-zero when the fuzzer finds a crash, leak, overread or time-out;
# the failing input is left as crash-*/leak-*/timeout-* in the build folder.
# Inputs a second, 20 s from these seeds on the shared development machine:
# registry 185 (17 when the oracle filed each key under its whole path and
# the store's tree outlived its input, which set off the leak check every
# time), INI 248 (193 before its cache was freed with its input).
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${2:-$root/build/test}
. "$root/tests/support/fuzz_build.sh"
pravenor_fuzz_build "$root" "$build" platform_system_registry_fuzz platform_system_ini_fuzz \
  platform_system_resourceblob_fuzz

# Registry seeds: a file of every value form, one with damaged lines, one
# without its header, one nested deep.
registry=$build/fuzz-corpus/platform_system_registry
mkdir -p "$registry"
python3 - "$registry" <<'PY'
import os, sys
out = sys.argv[1]
header = '; Pravenor registry, format 1\n'
full = (header + '; Written by Pravenor.\n\n[HKEY_CURRENT_USER\\Software\\Pravenor\\Settings]\n'
        '"Name"=sz:"Tom \\"T\\" C:\\\\x\\n"\n"Count"=dword:0000002a\n"Blob"=hex:01,ab,00\n'
        '@=sz:"the default value"\n"Path"=expand_sz:"%HOME%/x"\n"List"=multi_sz:"a","bc"\n'
        '"Big"=qword:0807060504030201\n"Odd"=hex(4):01,02\n"U"=sz:"\\u0001\\t\\0"\n\n'
        '[HKEY_LOCAL_MACHINE\\Software\\A%0025B]\n\n[HKEY_CURRENT_USER\\Software\\Caf\xe9]\n"n\xff"=sz:"x\xe9"\n')
seeds = {
    'full': full.encode('latin-1'),
    'damaged': (header + '[HKEY_CURRENT_USER\\A]\n"x"=dword:12\n"y"=dword:00000001\n[HKEY_NOWHERE\\B]\n'
                '"z"=sz:"a"\n[HKEY_CURRENT_USER\\C\n"w"=hex:0\n').encode(),
    'headerless': b'[HKEY_CURRENT_USER\\A]\r\n"x"=dword:00000001\r\n',
    'deep': (header + '[HKEY_CURRENT_USER' + '\\k' * 600 + ']\n"v"=dword:00000001\n').encode(),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

# INI seeds: sections, keys, quotes, comments and duplicates in UTF-8 with
# and without its mark and CRLF, in UTF-16 with its mark, and lines that
# are neither.
ini=$build/fuzz-corpus/platform_system_ini
mkdir -p "$ini"
python3 - "$ini" <<'PY'
import os, sys
out = sys.argv[1]
text = ('; comment\nloose=1\n[Global]\nKey=1 2 3\n  Spaced = "quoted value" \nKey=second\n\n'
        '[Bars\\Bar0]\nCount=0x1F\nNeg=-12\nnot a key line\n[global]\nKey=shadowed\n[Open\nA=\'b\'\n')
seeds = {
    'plain': text.encode(),
    'crlf-bom': b'\xef\xbb\xbf' + text.replace('\n', '\r\n').encode(),
    'utf16': b'\xff\xfe' + text.encode('utf-16-le'),
    'no-final-eol': b'[S]\nk=v',
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

# Resource-blob seeds: the first byte picks the reader (0 menu, 1 dialog,
# 2 toolbar, 3 dialog-initialisation data, 4 string block); the program's
# own templates, compiled by the resource compiler's encoders.
blobs=$build/fuzz-corpus/platform_system_resourceblob
mkdir -p "$blobs"
python3 - "$blobs" <<'PY'
import os, struct, sys
out = sys.argv[1]
def w(s):
    return s.encode('utf-16-le') + b'\0\0'
menu = struct.pack('<HH', 0, 0) + struct.pack('<H', 0x10) + w('&File') + struct.pack('<HH', 0, 100) + w('&Open') + \
       struct.pack('<HH', 0x80, 0) + w('') + struct.pack('<HH', 0x80, 101) + w('E&xit')
dialog = struct.pack('<IIHhhhh', 0x80C80040, 0, 1, 0, 0, 100, 50) + w('') + w('') + w('Prompt') + \
         struct.pack('<H', 8) + w('MS Shell Dlg')
dialog += b'\0' * (-len(dialog) % 4) + struct.pack('<IIhhhhH', 0x50010000, 0, 5, 5, 40, 14, 1) + \
          struct.pack('<HH', 0xFFFF, 0x80) + w('OK') + struct.pack('<H', 0)
toolbar = struct.pack('<HHHH', 1, 16, 15, 3) + struct.pack('<HHH', 100, 0, 101)
dlginit = struct.pack('<HHI', 1000, 0x0143, 4) + b'abc\0' + struct.pack('<H', 0)
block = b''.join(struct.pack('<H', len(t)) + t.encode('utf-16-le') for t in ['', 'Ready', 'x' * 40] + [''] * 13)
for name, data in {'menu': b'\0' + menu, 'dialog': b'\1' + dialog, 'toolbar': b'\2' + toolbar,
                   'dlginit': b'\3' + dlginit, 'strings': b'\4' + block}.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY

# The targets report every damaged file on stderr by design: that stream
# is closed for them (the fuzzer and the sanitizers keep theirs).
cd "$build"
./tests/platform/system/fuzz/platform_system_registry_fuzz "$registry" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1
./tests/platform/system/fuzz/platform_system_ini_fuzz "$ini" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1
./tests/platform/system/fuzz/platform_system_resourceblob_fuzz "$blobs" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
