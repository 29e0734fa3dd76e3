#!/usr/bin/env bash
# Installs what is missing, builds the model editor Vandrel in build/ (the tests' build, so that
# neither rebuilds the other's work) and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh debug Vandrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the editor needs one to be used (xvfb-run -a bash scripts/run-editor.sh shows it on a" \
       "virtual screen); it now draws 3 frames off-screen and ends."
  [ $# -eq 0 ] && set -- --frames 3
fi
exec build/SDK_Tools/Vandrel/shell/Vandrel "$@"
