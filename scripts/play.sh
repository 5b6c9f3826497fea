#!/usr/bin/env bash
# Sets everything up and plays the game in play/, which holds the
# repository's test.osbt.xml; log.txt and the screenshots are written there.
# The tests are left out of the build only when build/ is new: a build/
# that scripts/test.sh configured keeps its tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
tests=()
[ -f "$root/build/CMakeCache.txt" ] || tests=(-DBOUGH_BUILD_TESTS=OFF -DBOUGH_BUILD_BENCHMARKS=OFF)
bash "$root/scripts/build.sh" build "" -DBOUGH_BUILD_GAME=ON "${tests[@]}"
mkdir -p "$root/play"
ln -sf ../test.osbt.xml "$root/play/test.osbt.xml"
cd "$root/play"
exec "$root/build/src/Game/chase"
