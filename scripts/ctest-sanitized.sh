#!/usr/bin/env bash
# Runs the tests of a sanitizer build: ctest-sanitized.sh DIR [ctest options].
# LeakSanitizer's own tracer, which stops the process to scan it at exit, now and then crashes
# by itself ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error") after a
# test has passed. Only a test whose whole failure is that crash of the tool is run once more;
# a leak, a sanitizer report, a failed assertion or a crash of the program fails as it is.
set -euo pipefail
dir=$1
shift
ctest --test-dir "$dir" "$@" && exit 0
log=$dir/Testing/Temporary/LastTest.log
failed=$dir/Testing/Temporary/LastTestsFailed.log
again=()
while IFS=: read -r _ name; do
  out=$(awk -v n="$name" '$0 ~ ("Testing: " n "$") {on = 1} on {print} on && index($0, "\"" n "\" end time") {exit}' "$log")
  if grep -q "LeakSanitizer has encountered a fatal error" <<<"$out" &&
     grep -q "^\[  PASSED  \]" <<<"$out" &&
     ! grep -qE "ERROR: (Leak|Address)Sanitizer|runtime error|\[  FAILED  \]" <<<"$out"; then
    again+=("$name")
  else
    echo "failed: $name"
    exit 1
  fi
done < "$failed"
for name in "${again[@]}"; do
  echo "The leak checker's tracer crashed after $name passed; running it once more."
  ctest --test-dir "$dir" --output-on-failure --timeout 600 -R "^${name}\$"
done
