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
# The leak checker learns where each thread's dynamic TLS blocks lie by watching __tls_get_addr,
# and for a block it did not see allocated it guesses a header of an old C library in front of
# it. A block of a loaded library that lands 16 bytes past a page start (as the engine's own,
# depending on what was allocated before) makes it scan from a garbage address, and its tracer
# dies ("Tracer caught signal 11") after the test has passed. Without that watch the checker
# still finds those blocks: they are allocations of the dynamic linker, which it scans as roots.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
if [ "$kind" = debug ] && [ "${QUELM_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
