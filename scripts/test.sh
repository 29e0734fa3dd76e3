#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# --sanitize builds with ASan+UBSan into build-asan/ instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=Debug)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags+=(-DQUELM_SANITIZE=ON -DQUELM_BENCH=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
if [ "${1:-}" != "--sanitize" ] && [ "${QUELM_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
