#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the HTML reference into build-docs/html (open build-docs/html/index.html)
# from the public header and docs/*.md; any Doxygen warning fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rm -rf build-docs
doxygen Doxyfile
echo "Reference written to $root/build-docs/html/index.html"
