#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the 64-bit ARM cross build needs: Debian's cross compiler,
# qemu-user to run its programs, and the arm64 packages of the libraries the
# build and its tests link (Debian's multiarch). Those bring libc6:arm64,
# whose loader runs the programs under qemu (cmake/aarch64-linux-gnu.cmake).
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
wanted=(g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64
  libacl1-dev:arm64 libbenchmark-dev:arm64 libpixman-1-dev:arm64 libopencv-imgproc-dev:arm64
  pkgconf:arm64)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for package in "${wanted[@]}"; do installed "$package" || missing+=("$package"); done
((${#missing[@]})) || exit 0
dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
