#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the plain build, the
# AddressSanitizer/UndefinedBehaviorSanitizer build and the threaded tests
# under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)

echo "== plain build"
bash "$root/scripts/build.sh" build
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" build-asan address -DBOUGH_BUILD_BENCHMARKS=OFF
ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE script

echo "== ThreadSanitizer"
bash "$root/scripts/build.sh" build-tsan thread -DBOUGH_BUILD_BENCHMARKS=OFF
ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" -L threaded
