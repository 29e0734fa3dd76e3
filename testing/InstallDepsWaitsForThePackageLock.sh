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
holder= script=
trap 'kill $holder $script 2>/dev/null; rm -rf "$work"' EXIT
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

# The locks are held until the script has said that it waits, however long its checks take on a
# busy machine, and freed then: the script must go on and succeed. The holder lets go by itself
# only after the generous bound below.
BOUND=600
mkfifo "$work/release"
"$HOLDER" "$BOUND" /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
  <"$work/release" >"$work/held" &
holder=$!
exec 3>"$work/release"
# The holder may first wait for a package run of the machine itself.
for _ in $(seq 3000); do grep -q held "$work/held" && break; sleep 0.2; done
grep -q held "$work/held" || { echo "the locks could not be taken"; exit 1; }

PATH="$work:$PATH" bash "$SCRIPT" >"$work/out" 2>&1 3>&- &
script=$!
for _ in $(seq $((BOUND * 5))); do
  grep -q "waiting for it" "$work/out" && break
  kill -0 "$script" 2>/dev/null || break
  sleep 0.2
done
said=0 running=0
grep -q "waiting for it" "$work/out" && said=1
kill -0 "$script" 2>/dev/null && running=1
exec 3>&-  # frees the locks
wait "$script"
rc=$?
cat "$work/out"
fail=0
[ "$said" -eq 1 ] || { echo "FAIL: the script did not say that it waits"; fail=1; }
[ "$said" -eq 0 ] || [ "$running" -eq 1 ] || { echo "FAIL: the script ended before the lock was free"; fail=1; }
[ "$rc" -eq 0 ] || { echo "FAIL: the script ended with $rc"; fail=1; }
exit $fail
