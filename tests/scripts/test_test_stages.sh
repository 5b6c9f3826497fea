#!/usr/bin/env bash
# scripts/play.sh and scripts/test.sh, in the README's order, over a
# stand-in project of a few trivial tests: play.sh's build/ without tests
# must not make test.sh's plain stage run nothing, and a stage that finds
# no test must fail the suite rather than pass it.
set -uo pipefail
: "${SOURCE_DIR:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-stages.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$SOURCE_DIR/scripts/test.sh" "$SOURCE_DIR/scripts/build.sh" "$SOURCE_DIR/scripts/play.sh" "$work/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/scripts/setup.sh"
# The stand-in knows the project's options; its "game" says it ran.
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(standin NONE)
option(BOUGH_BUILD_TESTS "" ON)
option(BOUGH_BUILD_GAME "" ON)
option(BOUGH_BUILD_BENCHMARKS "" ON)
set(BOUGH_SANITIZE "" CACHE STRING "")
file(WRITE ${PROJECT_BINARY_DIR}/src/Game/chase "#!/bin/sh\necho played\n")
file(CHMOD ${PROJECT_BINARY_DIR}/src/Game/chase PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
enable_testing()
if(BOUGH_BUILD_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/with-tests)
  add_test(NAME standin_threaded COMMAND ${CMAKE_COMMAND} -E true)
  set_tests_properties(standin_threaded PROPERTIES LABELS threaded)
  add_test(NAME script_standin COMMAND ${CMAKE_COMMAND} -E true)
  set_tests_properties(script_standin PROPERTIES LABELS script)
endif()
CMAKE
touch "$work/with-tests"

failures=0
check() { # description, then a command that must succeed
    local description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAIL: $description" >&2
        failures=$((failures + 1))
    fi
}
run() { # name, then the script and its arguments; bounded
    local name=$1
    shift
    timeout 300 bash "$@" >"$work/$name.out" 2>&1
    echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
passed_in() { grep -c 'Test *#[0-9]*: .* Passed' "$work/$1.out"; }

run play "$work/scripts/play.sh"
check "play.sh plays" grep -qx played "$work/play.out"
check "play.sh leaves a new build/ without tests" grep -q 'BOUGH_BUILD_TESTS:BOOL=OFF' "$work/build/CMakeCache.txt"

run suite "$work/scripts/test.sh"
check "the suite passes after play.sh" test "$(status_of suite)" = 0
# Plain: both tests; sanitizer builds: the non-script one; threaded: one.
check "every stage ran its tests" test "$(passed_in suite)" = 4
check "the suite says so" grep -qx 'All stages passed.' "$work/suite.out"

run again "$work/scripts/play.sh"
check "play.sh keeps the tests of a configured build/" \
    test "$(ctest --test-dir "$work/build" -N | grep -c 'Test *#')" = 2

rm "$work/with-tests"
run empty "$work/scripts/test.sh"
check "a suite whose stages find no test fails" test "$(status_of empty)" = 1
check "and names the stages" grep -q '^FAILED: plain build' "$work/empty.out"

if [ "$failures" -gt 0 ]; then
    for name in play suite again empty; do echo "== $name"; tail -n 30 "$work/$name.out"; done >&2
fi
exit $((failures > 0))
