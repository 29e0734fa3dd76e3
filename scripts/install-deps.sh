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
  libpng-dev libturbojpeg0-dev libtinyobjloader-dev
  libopenal-dev libopenal1
  qt6-base-dev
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
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run under a German locale too (a decimal comma) and a Turkish one (whose upper
# case of 'i' is not 'I').
for l in de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    $SUDO localedef -i $l -f UTF-8 $l.UTF-8
  fi
done
