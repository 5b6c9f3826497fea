#!/usr/bin/env bash
# Builds the record files' fuzzer (clang, libFuzzer, ASan and UBSan) in
# $BUILD_DIR/fuzz-records-regression and runs it for a short, fixed number
# of runs from a fixed seed over its seed corpus and every crash found so
# far (fuzz/records_crashes). Any crash, leak, sanitizer report or timeout
# fails the test; a load that takes time by the counts rather than by the
# file's size runs into the timeout.
set -euo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}"
cmake=${CMAKE_COMMAND:-cmake}
build=$BUILD_DIR/fuzz-records-regression
runs=20000

if ! command -v clang++ >/dev/null; then
  echo "FAIL: clang++ is missing (bash scripts/setup.sh installs it)"
  exit 1
fi
"$cmake" -S "$SOURCE_DIR" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBOUGH_FUZZ=ON \
  -DBOUGH_BUILD_GAME=OFF -DBOUGH_BUILD_TESTS=OFF -DBOUGH_BUILD_BENCHMARKS=OFF >/dev/null
"$cmake" --build "$build" -j6 --target fuzz_records >/dev/null

work=$build/corpus
rm -rf "$work" "$build/artifacts"
mkdir -p "$work" "$build/artifacts"
seeds=("$SOURCE_DIR/fuzz/records_corpus")
[ -d "$SOURCE_DIR/fuzz/records_crashes" ] && seeds+=("$SOURCE_DIR/fuzz/records_crashes")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$build/fuzz/fuzz_records" -runs=$runs -seed=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$SOURCE_DIR/fuzz/records.dict" -artifact_prefix="$build/artifacts/" \
  "$work" "${seeds[@]}" >"$build/fuzz.log" 2>&1 || status=$?
grep -E "^#[0-9]+ +DONE|^Done" "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: the fuzzer stopped with status $status; inputs in $build/artifacts:"
  ls "$build/artifacts"
  grep -E "ERROR|fuzz_records:|runtime error|timeout" "$build/fuzz.log" | head -n 20
  exit 1
fi
grep -q "^Done $runs runs" "$build/fuzz.log" || { echo "FAIL: the fuzzer did not make $runs runs"; exit 1; }
echo "PASS: $runs runs without a crash"
