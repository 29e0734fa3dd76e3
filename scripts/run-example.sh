#!/usr/bin/env bash
# Installs what is missing, builds the example program Pellio in build/ (the tests' build, so
# that neither rebuilds the other's work) and runs it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh debug Pellio
# Without a display the example renders off-screen: a counted run that saves its last frame.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- --frames 120 --save build/pellio.png
  echo "No display: rendering 120 frames off-screen into build/pellio.png"
fi
exec build/SDK_Examples/Pellio/Pellio "$@"
