#!/usr/bin/env bash
# The dependency script, run while another package run holds the package manager's locks,
# waits for them, says that it waits, and then succeeds. One installed package is made to look
# missing so that the script really calls apt-get; it is installed already, so nothing changes.
# Needs root (the locks are root's) and a Debian package manager; skipped (77) otherwise.
set -uo pipefail
HOLDER=$1
SCRIPT=$2
[ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null && [ -d /var/lib/dpkg ] || exit 77
dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'install ok installed' || exit 77

work=$(mktemp -d)
trap 'kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
real=$(command -v dpkg-query)
cat >"$work/dpkg-query" <<SHIM
#!/bin/sh
for last; do :; done
[ "\$last" = locales ] && exit 1
exec "$real" "\$@"
SHIM
# An installed package is reinstalled by nothing, but apt would upgrade it when a newer one is
# listed: the test changes no package.
real_apt=$(command -v apt-get)
cat >"$work/apt-get" <<SHIM
#!/bin/sh
[ "\$1" = install ] && exec "$real_apt" "\$@" --no-upgrade
exec "$real_apt" "\$@"
SHIM
chmod +x "$work/dpkg-query" "$work/apt-get"

HOLD=8
"$HOLDER" "$HOLD" /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
  >"$work/held" &
holder=$!
# The holder may first wait for a package run of the machine itself.
for _ in $(seq 3000); do grep -q held "$work/held" && break; sleep 0.2; done
grep -q held "$work/held" || { echo "the locks could not be taken"; exit 1; }

start=$(date +%s)
PATH="$work:$PATH" bash "$SCRIPT" >"$work/out" 2>&1
rc=$?
took=$(( $(date +%s) - start ))
cat "$work/out"
fail=0
[ "$rc" -eq 0 ] || { echo "FAIL: the script ended with $rc"; fail=1; }
grep -q "waiting for it" "$work/out" || { echo "FAIL: the script did not say that it waits"; fail=1; }
[ "$took" -ge $((HOLD - 2)) ] || { echo "FAIL: done after ${took} s, before the lock was free"; fail=1; }
exit $fail
