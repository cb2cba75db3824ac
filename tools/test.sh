#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the project and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_BUILD_DIR:-$root/build}
"$root/tools/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
