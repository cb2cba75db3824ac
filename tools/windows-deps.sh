#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the Windows cross builds run their programs with: Wine for
# 32-bit programs (Debian's i386 packages) and for 64-bit ones, and a virtual
# X server. The cross
# compiler and the other build tools come with tools/deps.sh.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if installed wine && installed wine32:i386 && installed wine64 && installed xvfb && installed xauth; then
  exit 0
fi
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  wine wine32:i386 wine64 xvfb xauth
