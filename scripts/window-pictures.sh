#!/usr/bin/env bash
# Takes the README's pictures of the window under a virtual display
# (xvfb-run, 1600 x 1000) into docs/, or into the directory given:
#   bash scripts/window-pictures.sh [OUTPUT_DIRECTORY]
# Needs a build with tests (build/tests/chase_window_pictures).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs}
program=${PICTURES_BIN:-$root/build/tests/chase_window_pictures}
[ -x "$program" ] || { echo "window-pictures.sh: $program is not built" >&2; exit 2; }
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$out"
