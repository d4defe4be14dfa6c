#!/bin/sh
# Holds the texts' simulation's judge to the faults it must find: applies
# each mutant of the program (texts_mutants/*.patch, one fault each) to the
# source tree, builds the simulation, runs the seed table and checks that
# at least one seed fails; then takes the mutant back out.
#   tests/app/mainframe/run_texts_mutants.sh [BUILD_DIR] [JOBS]
# Run it from the top of a work tree without changes of its own to the
# files the mutants touch; the build dir must be configured already.
set -eu
build=${1:-build/rel}
jobs=${2:-3}
here=$(dirname "$0")
applied=""
undo() {
  if [ -n "$applied" ]; then git apply -R "$applied" || echo "could not take $applied back out: restore it by hand" >&2; fi
}
trap undo EXIT INT TERM
status=0
for patch in "$here"/texts_mutants/*.patch; do
  name=$(basename "$patch" .patch)
  if ! git apply --check "$patch" 2>/dev/null; then
    echo "mutant $name: does not apply to this tree (bring the patch up to date)"
    status=1
    continue
  fi
  git apply "$patch"
  applied=$patch
  if ! nice cmake --build "$build" --target app_mainframe_texts_simulation_tests -j "$jobs" >/dev/null; then
    echo "mutant $name: does not build"
    status=1
  else
    program=$(find "$build" -name app_mainframe_texts_simulation_tests -type f -perm -u+x | head -n 1)
    # The seeds that fail (a known loss is told, not counted).
    failing=$(PRAVENOR_TEXTS_QUIET=1 "$program" 2>&1 | sed -n 's/.*TEXTS-SIMULATION failed seeds://p' | wc -w)
    if [ "$failing" -gt 0 ]; then
      echo "mutant $name: found by $failing seeds"
    else
      echo "mutant $name: NOT FOUND by any seed"
      status=1
    fi
  fi
  git apply -R "$patch"
  applied=""
done
# The program as it is again.
nice cmake --build "$build" --target app_mainframe_texts_simulation_tests -j "$jobs" >/dev/null
exit $status
