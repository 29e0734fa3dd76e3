#!/usr/bin/env bash
# Configures and builds one of the project's build folders, the same way for every script, so
# that the tests, the example and the editor share one build and none rebuilds another's work:
#   scripts/build.sh debug [TARGET...]     Debug build in build/
#   scripts/build.sh sanitize [TARGET...]  Debug build under ASan and UBSan in build-asan/
# The sanitizer build compiles without precompiled headers, as a clang build or one through a
# compiler launcher does: a file that includes too little, and builds only because the shared
# header brought in what it uses, fails there.
# Without targets it builds everything. Debug information is kept to line tables (-g1): enough
# for backtraces and the sanitizers' reports, and far less for the compiler and linker to write.
# Links use lld. The benchmarks are left out; build them in a folder of your own with cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  debug) dir=build; flags=() ;;
  sanitize) dir=build-asan; flags=(-DQUELM_SANITIZE=ON -DQUELM_PCH=OFF) ;;
  *) echo "usage: scripts/build.sh debug|sanitize [TARGET...]" >&2; exit 2 ;;
esac
shift
ld=-fuse-ld=lld
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELM_BENCH=OFF "${flags[@]}" \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=$ld \
  -DCMAKE_SHARED_LINKER_FLAGS=$ld -DCMAKE_MODULE_LINKER_FLAGS=$ld >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
