#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each briefly on its corpus.
# FUZZ_SECONDS sets the time per target (default 15); FUZZ_SEED the seed (default 1, so that CI
# repeats the same inputs; set another seed for runs by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-15}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUELM_FUZZ=ON -DQUELM_SANITIZE=ON -DQUELM_BENCH=OFF >/dev/null
[ -s build-fuzz/fuzz_targets.txt ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz --target fuzz_all -j "$(nproc)"
while read -r name corpus options; do
  exe=$(find build-fuzz -type f -name "$name" -perm -u+x | head -n 1)
  work=$(mktemp -d)
  echo "fuzzing $name for ${secs}s"
  if ! "$exe" -seed="${FUZZ_SEED:-1}" -max_total_time="$secs" -rss_limit_mb=4096 -timeout=20 -artifact_prefix="$work/" \
      ${options:-} "$work" "$corpus" > "$work/log" 2>&1; then
    grep -v '^INFO' "$work/log" | tail -n 40
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -f "$f" ] && { echo "input: $f"; base64 -w0 "$f"; echo; }
    done
    exit 1
  fi
  # The run count, coverage and features reached (libraries may print after them).
  grep -E "DONE|^Done" "$work/log" | tr -s "\t " " " || tail -n 1 "$work/log"
  rm -rf "$work"
done < build-fuzz/fuzz_targets.txt
