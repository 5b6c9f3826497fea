#!/usr/bin/env bash
# Builds a fuzzer (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for as long as asked:
#   scripts/fuzz.sh 1800                     # the document reader, 30 minutes
#   FUZZ_TARGET=records scripts/fuzz.sh 600  # the record files, 10 minutes
#   scripts/fuzz.sh 60 -jobs=4               # further arguments go to libFuzzer
# The document reader's work corpus grows in build-fuzz/corpus, seeded from
# fuzz/corpus and fuzz/crashes (which stay untouched); a crashing input is
# written to build-fuzz/artifacts/. Copy it to fuzz/crashes/ and add a test
# case for it. The record files' fuzzer does the same with
# build-fuzz/records-corpus, fuzz/records_corpus, fuzz/records_crashes and
# build-fuzz/records-artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (bash scripts/setup.sh installs it)" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBOUGH_FUZZ=ON \
  -DBOUGH_BUILD_GAME=OFF -DBOUGH_BUILD_TESTS=OFF -DBOUGH_BUILD_BENCHMARKS=OFF >/dev/null
case ${FUZZ_TARGET:-brain} in
  brain) target=fuzz_brain corpus=corpus artifacts=artifacts seed=corpus crashes=crashes
         dict=brain.dict max_len=16384 ;;
  records) target=fuzz_records corpus=records-corpus artifacts=records-artifacts
           seed=records_corpus crashes=records_crashes dict=records.dict max_len=65536 ;;
  *) echo "fuzz.sh: FUZZ_TARGET is brain or records" >&2; exit 1 ;;
esac
cmake --build "$build" -j8 --target "$target"

mkdir -p "$build/$corpus" "$build/$artifacts"
seeds=("$root/fuzz/$seed")
[ -d "$root/fuzz/$crashes" ] && seeds+=("$root/fuzz/$crashes")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The first directory is the one libFuzzer adds new inputs to.
exec "$build/fuzz/$target" -max_total_time="$seconds" -max_len=$max_len -timeout=10 \
  -rss_limit_mb=2048 -dict="$root/fuzz/$dict" -artifact_prefix="$build/$artifacts/" \
  -print_final_stats=1 "$@" "$build/$corpus" "${seeds[@]}"
