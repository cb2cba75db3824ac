#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a fresh machine: installs what the build needs, builds everything and
# writes the gallery, every effect on built-in pictures, to gallery/ (open
# gallery/index.html).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KVRN_BUILD_DIR:-$root/build}
"$root/tools/deps.sh"
"$root/tools/build.sh"
"$build/cli/kvrn" gallery "$root/gallery"
# The diagrams of the background placements, which the gallery shows beside them.
cp -r "$root/docs/diagrams" "$root/gallery/"
echo "Open $root/gallery/index.html to see each effect beside its input."
