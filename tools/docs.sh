#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the HTML reference into build-docs/html (open build-docs/html/index.html)
# from the public header and docs/*.md; any Doxygen warning fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if ! command -v doxygen >/dev/null; then
  echo "tools/docs.sh needs doxygen (tools/deps.sh installs it)" >&2
  exit 1
fi
rm -rf build-docs
doxygen Doxyfile
echo "Reference written to $root/build-docs/html/index.html"
