#!/usr/bin/env bash
# Installs what is missing, builds and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/SDK_Examples/Pellio/Pellio ]; then
  # Without a display the example renders off-screen: a counted run that saves its last frame.
  if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    set -- --frames 120 --save build/pellio.png
    echo "No display: rendering 120 frames off-screen into build/pellio.png"
  fi
  exec build/SDK_Examples/Pellio/Pellio "$@"
fi
# Until the example program exists, run the host that shows the engine working off-screen.
exec build/tools/quelm_demo "${1:-build/quelm_demo.png}"
