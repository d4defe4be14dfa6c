#!/usr/bin/env bash
# Screenshots of the running program, taken the same way on two builds and
# compared pixel by pixel: a change that should leave the program looking
# the same is checked by
#
#   tests/app/desktop/screenshots.sh take BUILD OUT      # e.g. build/test shots/after
#   tests/app/desktop/screenshots.sh compare BEFORE AFTER [DIFFS]
#
# `take` starts BUILD/app/pravenor on a virtual X server and window manager
# of its own (Xvfb 1280x800x24, openbox), with a fresh program folder holding
# the small database beside this script (shots/small.tgd: one work "Garden"
# with one completed task), no stored settings, the clock faked to
# 2026-03-10 09:00 UTC (faketime, wall clock only) and the C.UTF-8 locale,
# and drives it with xdotool as a user would. It writes one PNG per screen:
# the first start, the Settings tab and each of its drop-down galleries, a
# chosen skin, each form opened as a tab, a floating pane and the close
# question. `compare` runs `compare -metric AE` on each pair, lists the
# screens that differ (or are missing) and writes a diff image of each into
# DIFFS (default AFTER/diffs); it exits 1 when any screen differs.
#
# Determinism: each input waits for its effect and then for the screen to
# stay the same for half a second, so the next input finds the program
# where the last one left it however busy the machine is; the pointer is
# parked in the screen's bottom right corner before each shot (no hover or
# tip), and each screen is six captures 180 ms apart, repeated until two
# such composites agree. What changes between the six captures, a blinking
# caret's column (530 ms on, 530 ms off), is painted magenta (#FF00FF);
# `compare` paints what either screen of a pair masks in both. The caret is
# the only thing masked. The screen is read by one process for the whole
# take (shots/screen.py, Xlib through python3's ctypes), not by a program
# started for each capture: on a loaded machine starting programs is what
# costs. Needs Xvfb, openbox, xdotool, python3, imagemagick and faketime
# (Debian packages xvfb openbox xdotool python3 imagemagick faketime).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

mask_colour='#FF00FF'

# `image` with the pixels either screen masked painted in the mask colour.
masked() {
  local image=$1 other=$2 out=$3
  convert "$image" "$other" -fill black +opaque "$mask_colour" -fill white -opaque "$mask_colour" \
    -compose lighten -composite -transparent black -fill "$mask_colour" -opaque white "$out.mask.png"
  convert "$image" "$out.mask.png" -compose over -composite "$out"
  rm -f "$out.mask.png"
}

compare_sets() {
  local before=$1 after=$2 diffs=${3:-$2/diffs} differing=0 n
  mkdir -p "$diffs"
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/pv-compare-XXXXXX")
  for b in "$before"/*.png; do
    n=$(basename "$b")
    if [ ! -f "$after/$n" ]; then
      echo "missing: $n"
      differing=1
      continue
    fi
    # AE: the number of pixels that differ; stderr holds it.
    # A caret masked in either screen is masked in both.
    local ae
    masked "$b" "$after/$n" "$scratch/b.png"
    masked "$after/$n" "$b" "$scratch/a.png"
    ae=$(compare -metric AE "$scratch/b.png" "$scratch/a.png" "$diffs/$n" 2>&1 >/dev/null || true)
    if [ "$ae" != "0" ]; then
      echo "differs: $n ($ae pixels; $diffs/$n)"
      differing=1
    else
      rm -f "$diffs/$n"
    fi
  done
  for a in "$after"/*.png; do
    [ -f "$before/$(basename "$a")" ] || { echo "new: $(basename "$a")"; differing=1; }
  done
  rm -rf "$scratch"
  [ $differing = 0 ] && echo "all $(ls "$before"/*.png | wc -l) screens identical"
  return $differing
}

[ $# -ge 1 ] || usage
case $1 in
  compare)
    [ $# -ge 3 ] || usage
    compare_sets "$2" "$3" "${4:-}"
    exit $?
    ;;
  take) [ $# -eq 3 ] || usage ;;
  *) usage ;;
esac

build=$(cd "$2" && pwd)
out=$3
program=$build/app/pravenor
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for tool in Xvfb openbox xdotool python3 compare convert faketime; do
  command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out/program.log"

work=$(mktemp -d "${TMPDIR:-/tmp}/pv-shots-XXXXXX")
pids=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # A take that failed leaves the program's output beside the screens.
  if [ $status != 0 ] && [ -f "$work/program.log" ]; then
    cp "$work/program.log" "$out/program.log"
    echo "failed after the screens above (program log: $out/program.log)" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config" "$work/wm"
cp "$here/shots/small.tgd" "$work/home/qty.tgd"

# A display of its own: Xvfb picks a free number and writes it, or, with
# PRAVENOR_DESKTOP_DISPLAYS=first-last (a machine shared by several runs),
# the first free number of that range is taken.
if [ -n "${PRAVENOR_DESKTOP_DISPLAYS:-}" ]; then
  for n in $(seq "${PRAVENOR_DESKTOP_DISPLAYS%-*}" "${PRAVENOR_DESKTOP_DISPLAYS#*-}"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    echo "$n" >"$work/display"
    break
  done
  [ -s "$work/display" ] || { echo "no free display in $PRAVENOR_DESKTOP_DISPLAYS" >&2; exit 2; }
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$(cat "$work/display")" ] && break; sleep 0.1; done
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
fi
export DISPLAY=:$(head -n1 "$work/display")
XDG_CONFIG_HOME=$work/wm openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

env PRAVENOR_HOME="$work/home" XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  LANG=C.UTF-8 LC_ALL= PRAVENOR_LOCALE= PRAVENOR_HEADLESS= TZ=UTC DBUS_SESSION_BUS_ADDRESS=disabled: \
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 FAKETIME_DONT_FAKE_MONOTONIC=1 \
  faketime '2026-03-10 09:00:00' "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

# Waits until a visible window whose title matches appears.
wait_window() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "no window \"$1\" (program log: $work/program.log)" >&2
  exit 1
}

# The screen watcher (shots/screen.py): one process reading the screen for
# every wait and shot.
coproc WATCHER { exec python3 "$here/shots/screen.py"; }
pids+=($WATCHER_PID)
ask() {
  local reply
  echo "$*" >&"${WATCHER[1]}"
  read -r reply <&"${WATCHER[0]}" || reply="failed: the screen watcher ended"
  [ "$reply" = ok ] || { echo "$*: $reply" >&2; exit 1; }
}

# Each input waits for its effect and then for the screen to stop changing
# (a caret's column aside), so that the next input finds the program where
# the last one left it, however busy the machine is.
input() { ask mark; "$@"; ask settle; }
click() { input xdotool mousemove --sync "$1" "$2" click "${3:-1}"; }
dclick() { input xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; }
keys() { input xdotool key --delay 40 "$@"; }
typed() { input xdotool type --delay 40 "$1"; }

# The screen once it stopped changing, the pointer parked in the corner.
shot() {
  xdotool mousemove --sync 1279 799
  ask settle 0.8
  ask shot "$out/$1.png"
  echo "$1"
}

wait_window '^Pravenor$'
ask settle 2
shot 01-first-start

# The Settings tab and each of its drop-down galleries.
click 120 43
shot 02-settings
for g in "120 76 style" "352 76 effect" "352 105 speed" "644 76 skin" "644 105 size"; do
  set -- $g
  click "$1" "$2"
  shot "03-gallery-$3"
  keys Escape
done

# A chosen skin from its gallery, then the default one again.
click 644 76
click 540 165
shot 04-skin-windows7
click 644 76
click 540 199
shot 04-skin-default-again

# Each form as a tab: the completed and the scheduled task of the work
# "Garden", the count, the stored task from the tree, an enquiry.
click 45 43
click 85 214
click 160 69
shot 05-form-completed
click 85 214
click 160 91
shot 05-form-scheduled
click 245 113
shot 05-form-count
click 55 214
dclick 110 233
shot 05-form-stored-task
click 755 69
click 668 90
click 730 91
typed roses
keys Return
shot 05-form-enquiry

# The tree pane floated by a double click on its caption.
dclick 40 158
shot 06-floating-pane

# The close question, answered Yes.
frame=$(xdotool search --onlyvisible --name '^Pravenor' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$frame" | sed 's/^/frame_/')"
click $((frame_X + frame_WIDTH - 16)) $((frame_Y + 16))
wait_window '^Confirm Close$'
shot 07-close-question
keys Return
for _ in $(seq 300); do kill -0 $program_pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $program_pid 2>/dev/null; then
  echo "the program did not end after Yes" >&2
  exit 1
fi
echo "screens in $out"
