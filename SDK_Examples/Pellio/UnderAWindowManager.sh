#!/usr/bin/env bash
# The example program on a real X screen under a window manager (run through
# testing/WithWindowManager.sh): its form goes full screen and stays out of the task bar, as a
# normal window, not a tool window, and Escape pressed on the keyboard ends the program.
#   UnderAWindowManager.sh PELLIO
# Skipped (77), saying why, without xprop or xdotool.
set -uo pipefail
PELLIO=$1
for tool in xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no X display; run through testing/WithWindowManager.sh" >&2; exit 77; }

work=$(mktemp -d)
pellio=""
cleanup() {
  [ -n "$pellio" ] && kill "$pellio" 2>/dev/null && wait "$pellio" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "--- the program's output:" >&2
  cat "$work/pellio.log" >&2
  exit 1
}

# A registration store of the run's own: the program registers its engine there.
QUELM_REGISTRY="$work/registry.txt" "$PELLIO" >"$work/pellio.log" 2>&1 &
pellio=$!

source "$(dirname "${BASH_SOURCE[0]}")/../../testing/WaitFor.sh"

# The form's window is the program's one with a window class (Qt's helper windows have none).
window=""
wait_for 60 'window=$(xdotool search --pid "$pellio" --class "^Pellio$" 2>/dev/null | head -n 1); [ -n "$window" ]' "$pellio" ||
  fail "the program showed no window"
state=""
wait_for 60 'state=$(xprop -id "$window" _NET_WM_STATE 2>/dev/null);
             [[ $state == *_NET_WM_STATE_FULLSCREEN* && $state == *_NET_WM_STATE_SKIP_TASKBAR* ]]' "$pellio" ||
  fail "the form's window is not both full screen and out of the task bar: $state"
type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE)
[[ $type == *_NET_WM_WINDOW_TYPE_NORMAL* && $type != *_NET_WM_WINDOW_TYPE_UTILITY* ]] ||
  fail "the form's window is not a normal one: $type"

# The keys go to the window that has the keyboard. Until the scene is up the form shows "Loading"
# and no key does anything there, so Escape is pressed again until the program has ended.
if ! wait_for 180 'xdotool key Escape; sleep 0.3; ! kill -0 "$pellio" 2>/dev/null' "$pellio" &&
   kill -0 "$pellio" 2>/dev/null; then
  fail "Escape on the keyboard did not end the program (the window with the keyboard:" \
       "$(xdotool getwindowfocus 2>/dev/null), the form's: $window)"
fi
wait "$pellio"
status=$?
pellio=""
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "The form was full screen and out of the task bar ($state); Escape ended the program."
