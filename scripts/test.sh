#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the plain build (with the
# script tests: installed-library consumer, fuzz regression, short soak), the
# AddressSanitizer/UndefinedBehaviorSanitizer build and the threaded tests
# under ThreadSanitizer. Every stage runs; the exit code says whether all
# of them passed. Each stage configures its build folder with the tests and
# the game on, whatever an earlier configuration (scripts/play.sh's) left
# in CMake's cache, and a stage that finds no test fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" || exit 1
jobs=$(nproc)
failed=()

stage() {
  local name=$1 dir=$2 sanitizer=$3; shift 3
  echo "== $name"
  if ! bash "$root/scripts/build.sh" "$dir" "$sanitizer" -DBOUGH_BUILD_TESTS=ON -DBOUGH_BUILD_GAME=ON \
      -DBOUGH_BUILD_BENCHMARKS=$([ -z "$sanitizer" ] && echo ON || echo OFF); then
    failed+=("$name (build)")
    return
  fi
  if ! ctest --test-dir "$root/$dir" --output-on-failure --no-tests=error -j"$jobs" "$@"; then
    failed+=("$name")
  fi
}

stage "plain build" build ""
stage "AddressSanitizer + UndefinedBehaviorSanitizer" build-asan address -LE script
stage "ThreadSanitizer" build-tsan thread -L threaded

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
