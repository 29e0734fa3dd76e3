#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, fuzz and benchmark.
# Does nothing when all of them are already present.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  libbullet-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgl-dev libepoxy-dev mesa-utils-bin
  glslang-dev glslang-tools spirv-tools spirv-cross libspirv-cross-c-shared-dev
  libpng-dev libjpeg62-turbo-dev libtinyobjloader-dev
  libopenal-dev libopenal1
  qt6-base-dev libxcb1-dev
  xvfb openbox x11-utils xdotool
  locales
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
# A machine that has just booted may still be running its own package updates, which hold the
# package manager's locks. apt-get gives up at once on a held lock (and "update" has no wait of
# its own), so each step is tried again every few seconds until the lock is free.
LOCK_WAIT_SECONDS=${QUELM_APT_LOCK_WAIT:-600}
apt_step() {
  local err waited=0
  err=$(mktemp)
  while true; do
    if $SUDO apt-get "$@" 2>"$err"; then
      cat "$err" >&2
      rm -f "$err"
      return 0
    fi
    if ! grep -q -e 'Could not get lock' -e 'Unable to lock' -e 'Unable to acquire' "$err" ||
       [ "$waited" -ge "$LOCK_WAIT_SECONDS" ]; then
      cat "$err" >&2
      rm -f "$err"
      return 1
    fi
    if [ "$waited" -eq 0 ]; then
      echo "install-deps: another package run holds the package lock; waiting for it" \
           "(up to $LOCK_WAIT_SECONDS s)..." >&2
    fi
    sleep 3
    waited=$((waited + 3))
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps: installing ${missing[*]}" >&2
  apt_step update -qq
  apt_step install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run under a German locale too (a decimal comma) and a Turkish one (whose upper
# case of 'i' is not 'I').
for l in de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    $SUDO localedef -i $l -f UTF-8 $l.UTF-8
  fi
done
