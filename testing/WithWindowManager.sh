#!/usr/bin/env bash
# Runs a command on a virtual X screen of its own under a window manager (Xvfb and openbox), with
# DISPLAY set to that screen and Qt on its X11 platform, then ends both and exits with the
# command's status. When Xvfb or openbox is missing or does not start it says why and exits 77,
# which the tests that use it take as skipped.
#   WithWindowManager.sh COMMAND [ARG...]
# QUELM_TEST_SCREEN sets the screen (default 800x600x24).
set -uo pipefail
skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/WaitFor.sh"

# The server takes a free display number itself and writes it to descriptor 3 once it accepts
# connections, so test programs running side by side never meet on one screen.
Xvfb -displayfd 3 -screen 0 "${QUELM_TEST_SCREEN:-800x600x24}" -nolisten tcp \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for 30 '[ -s "$work/display" ]' "$xvfb" ||
  skip "the X server Xvfb did not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
export DISPLAY=":$(head -n 1 "$work/display")"

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
# The window manager is ready when it has announced itself on the root window.
wait_for 30 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' "$wm" ||
  skip "the window manager openbox did not start on $DISPLAY: $(tail -n 3 "$work/wm.log" | tr '\n' ' ')"

export QT_QPA_PLATFORM=xcb
# On X11, Qt's accessibility bridge starts the message bus library's thread, whose blocks may still
# be held when a program that ends quickly reaches the leak check. Under the sanitizers these runs
# keep every other check; the leak check covers the same programs off-screen.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
"$@"
status=$?
exit $status
