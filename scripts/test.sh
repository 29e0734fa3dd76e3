#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the fuzz targets.
# --sanitize builds with ASan+UBSan into build-asan/ instead of build/ and runs the tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  kind=sanitize dir=build-asan
else
  kind=debug dir=build
fi
bash scripts/build.sh "$kind"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
if [ "$kind" = sanitize ]; then
  bash scripts/ctest-sanitized.sh "$dir" --output-on-failure -j "$(nproc)" --timeout 600
else
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
fi
if [ "$kind" = debug ] && [ "${QUELM_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
