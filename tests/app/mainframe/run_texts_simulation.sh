#!/bin/sh
# Runs the texts' lifetime simulation over many seeds (10,000 unless told;
# 100,000 on demand: COUNT 100000), JOBS at a time (3 unless told):
#   tests/app/mainframe/run_texts_simulation.sh [BUILD_DIR] [COUNT] [FIRST] [JOBS]
# Each failing seed is printed with its faults (PRAVENOR_TEXTS_SEED=n
# replays it with its schedule); add it to texts_lifetime_seeds.inc.
set -eu
build=${1:-build/rel}
count=${2:-10000}
first=${3:-1}
jobs=${4:-3}
program=$(find "$build" -name app_mainframe_texts_simulation_tests -type f -perm -u+x | head -n 1)
if [ -z "$program" ]; then
  echo "no app_mainframe_texts_simulation_tests under $build (build it first)" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
per=$(( (count + jobs - 1) / jobs ))
i=0
while [ "$i" -lt "$jobs" ]; do
  a=$(( first + i * per ))
  b=$(( a + per - 1 ))
  last=$(( first + count - 1 ))
  [ "$b" -gt "$last" ] && b=$last
  if [ "$a" -le "$b" ]; then
    PRAVENOR_TEXTS_SEEDS="$a-$b" PRAVENOR_TEXTS_QUIET=1 "$program" >"$out/$i.log" 2>&1 &
  fi
  i=$(( i + 1 ))
done
wait || true
grep -h "FAULT\|^seed " "$out"/*.log || true
failed=$(grep -h "TEXTS-SIMULATION failed seeds:" "$out"/*.log | sed 's/.*seeds://' | tr '\n' ' ')
if [ -n "$(echo "$failed" | tr -d ' ')" ]; then
  echo "failed seeds:$failed"
  exit 1
fi
echo "all $count schedules held"
