#!/usr/bin/env bash
# Installs what is missing, builds and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/SDK_Examples/Pellio/Pellio ]; then
  exec build/SDK_Examples/Pellio/Pellio "$@"
fi
# Until the example program exists, run the host that shows the engine working off-screen.
exec build/tools/quelm_demo "${1:-build/quelm_demo.png}"
