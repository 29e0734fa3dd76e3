#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each briefly on its corpus.
# FUZZ_SECONDS sets the time per target (default 15); FUZZ_SEED the seed (default 1, so that CI
# repeats the same inputs; set another seed for runs by hand).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-15}
# -O1 with line tables: what the sanitizers' reports need, at a fraction of -O2 -g's build time.
ld=-fuse-ld=lld
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS=$ld -DCMAKE_SHARED_LINKER_FLAGS=$ld -DCMAKE_MODULE_LINKER_FLAGS=$ld \
  -DQUELM_FUZZ=ON -DQUELM_SANITIZE=ON -DQUELM_BENCH=OFF >/dev/null
[ -s build-fuzz/fuzz_targets.txt ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz --target fuzz_all -j "$(nproc)"
# One target's run with its options ($4); its lines go to $3, and it fails when the fuzzer found something.
fuzz_one() {
  local name=$1 corpus=$2 out=$3 options=$4 exe work
  exe=$(find build-fuzz -type f -name "$name" -perm -u+x | head -n 1)
  work=$(mktemp -d)
  echo "fuzzing $name for ${secs}s" > "$out"
  if ! "$exe" -seed="${FUZZ_SEED:-1}" -max_total_time="$secs" -rss_limit_mb=4096 -timeout=20 -artifact_prefix="$work/" \
      ${options:-} "$work" "$corpus" > "$work/log" 2>&1; then
    grep -v '^INFO' "$work/log" | tail -n 40 >> "$out"
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -f "$f" ] && { echo "input: $f"; base64 -w0 "$f"; echo; } >> "$out"
    done
    return 1
  fi
  # The run count, coverage and features reached (libraries may print after them).
  grep -E "DONE|^Done" "$work/log" | tr -s "\t " " " >> "$out" || tail -n 1 "$work/log" >> "$out"
  rm -rf "$work"
}

# The targets run side by side, one per core; their reports are printed in the list's order.
logs=$(mktemp -d)
jobs=$(nproc)
n=0
while read -r name corpus options; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  n=$((n + 1))
  ( fuzz_one "$name" "$corpus" "$logs/$n.log" "${options:-}" || touch "$logs/$n.failed" ) &
done < build-fuzz/fuzz_targets.txt
wait
failed=0
for i in $(seq 1 "$n"); do
  cat "$logs/$i.log"
  [ -e "$logs/$i.failed" ] && failed=1
done
rm -rf "$logs"
exit "$failed"
