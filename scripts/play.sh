#!/usr/bin/env bash
# Sets everything up and plays the game in play/, which holds the
# repository's test.osbt.xml; log.txt and the screenshots are written there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build "" -DBOUGH_BUILD_TESTS=OFF -DBOUGH_BUILD_BENCHMARKS=OFF
mkdir -p "$root/play"
ln -sf ../test.osbt.xml "$root/play/test.osbt.xml"
cd "$root/play"
exec "$root/build/src/Game/chase"
