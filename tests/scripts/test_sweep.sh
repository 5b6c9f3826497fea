#!/usr/bin/env bash
# scripts/sweep.sh over a stand-in chase (support/fake-chase.sh), so that
# the grid, the run directories, the calls, the failures and the table at
# the end can be checked without playing games.
set -uo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}"
export CHASE_BIN=$SOURCE_DIR/tests/scripts/support/fake-chase.sh
export CHASE_SUMMARY_BIN=$BUILD_DIR/src/chase-summary/chase-summary
sweep=$SOURCE_DIR/scripts/sweep.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/test-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$SOURCE_DIR/test.osbt.xml" "$work/"
cd "$work"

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
# Every sweep is bounded: a hang fails the test instead of stalling it.
run_sweep() { # name, then the sweep's arguments
    local name=$1
    shift
    FAKE_CHASE_CALLS=$work/$name.calls timeout 120 bash "$sweep" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}
status_of() { cat "$work/$1.status"; }
lines_of() { grep -c '' "$1" 2>/dev/null || echo 0; }

# 2 values x 2 seeds x 3 games: four runs, a four-row table.
run_sweep grid --param chooser.weight=1,2 --seeds 2 --games 3 -j 2 --out runs test.osbt.xml
check "the grid sweep succeeds" test "$(status_of grid)" = 0
check "the grid sweep writes nothing on stderr" test ! -s grid.err
expected_rows=(
    "| chooser.weight=1 test.osbt.xml free speed max seed 1 | chooser.weight=1_seed1 | 3 | 100.0 | 21.0 [1.0, 41.0] | 0.250 | 0.100 |"
    "| chooser.weight=1 test.osbt.xml free speed max seed 2 | chooser.weight=1_seed2 | 3 | 100.0 | 22.0 [2.0, 42.0] | 0.250 | 0.200 |"
    "| chooser.weight=2 test.osbt.xml free speed max seed 1 | chooser.weight=2_seed1 | 3 | 100.0 | 21.0 [1.0, 41.0] | 0.250 | 0.100 |"
    "| chooser.weight=2 test.osbt.xml free speed max seed 2 | chooser.weight=2_seed2 | 3 | 100.0 | 22.0 [2.0, 42.0] | 0.250 | 0.200 |"
)
check "the table has a header and four rows" test "$(lines_of grid.out)" = 6
check "the rows follow the grid" test "$(tail -n 4 grid.out)" = "$(printf '%s\n' "${expected_rows[@]}")"
check "the table is kept in the output directory" cmp -s grid.out runs/summary.md
for weight in 1 2; do
    for seed in 1 2; do
        run=runs/chooser.weight=${weight}_seed$seed
        check "$run holds three games" test "$(lines_of "$run/results.csv")" = 4
        check "$run keeps chase's output" grep -qx "chase: 3 games" "$run/chase.out"
        check "$run was run with its own options" grep -qxF -- "--headless --quiet --speed max --seed $seed --games 3 --document $work/test.osbt.xml --param chooser.weight=$weight --out $work/$run" grid.calls
    done
done
check "four runs, no more" test "$(lines_of grid.calls)" = 4
check "GNU parallel's job log lists them" test "$(lines_of runs/joblog)" = 5

# A run that fails is listed with its exit code; the others are summarised.
run_sweep failing --param chooser.weight=1,crash --seeds 2 --games 3 --csv --out failing test.osbt.xml -- --max-steps 50
check "a failed run makes the sweep fail" test "$(status_of failing)" = 1
check "the failures are counted" grep -qx "sweep: 2 of 4 runs failed:" failing.err
for seed in 1 2; do
    check "the failed run with seed $seed is named with its exit code" \
        grep -qxF "  $work/failing/chooser.weight=crash_seed$seed: exit code 3 (see $work/failing/chooser.weight=crash_seed$seed/chase.err)" failing.err
    check "its error output is kept" grep -q "told to crash" "failing/chooser.weight=crash_seed$seed/chase.err"
done
check "the CSV table holds the two others" test "$(lines_of failing.out)" = 3
check "the CSV rows are the runs that succeeded" test "$(cut -d, -f1 failing.out | tr -d '\r' | tail -n 2)" = \
    "$(printf 'chooser.weight=1 test.osbt.xml free speed max limit 50 seed 1\nchooser.weight=1 test.osbt.xml free speed max limit 50 seed 2')"
check "options after -- reach chase" grep -qF -- "--param chooser.weight=1 --max-steps 50 --out" failing.calls

# Several axes, other machines through --sshlogin (":" is this one).
run_sweep axes --param a.x=1,2 --param b.y=p,q --first-seed 7 --games 1 --sshlogin : --out axes test.osbt.xml
check "a two-axis sweep through --sshlogin succeeds" test "$(status_of axes)" = 0
check "every combination is run" test "$(ls axes | grep -c seed7)" = 4
check "the second axis varies fastest" test "$(sed -n 3p axes.out | cut -d'|' -f2)" = " a.x=1 b.y=p test.osbt.xml free speed max seed 7 "

# A node named like an option: its runs' directories do not start with
# "-", and chase-summary reads them as directories.
run_sweep dashes --param "--csv.distance=4,8" --games 1 --out dashes test.osbt.xml
check "a sweep over a node named --csv succeeds" test "$(status_of dashes)" = 0
check "its table has a header and two rows" test "$(lines_of dashes.out)" = 4
check "the rows name the node as it is" test "$(grep -c '^| --csv.distance=[48] ' dashes.out)" = 2
check "the directories start with no dash" test "$(ls dashes | grep -c '^__csv.distance=[48]_seed1$')" = 2

# --dry-run lists the commands and runs none.
run_sweep dry --dry-run --param chooser.weight=1,2 --seeds 2 --out dry test.osbt.xml
check "a dry run lists the four commands" test "$(lines_of dry.out)" = 4
check "a dry run runs nothing" test ! -e dry
check "the listed commands run as they are" bash -c "sed -n 1p '$work/dry.out' | bash && test -s '$work/dry/chooser.weight=1_seed1/summary.json'"

# A list in brackets is one value of its axis, commas and all.
run_sweep lists --dry-run --param "7:strategy.weights=[0.5,0.3,0.2],[0.4,0.3,0.3]" --param n.p=1,2 --out lists test.osbt.xml
check "two bracketed lists on one axis make two values" test "$(lines_of lists.out)" = 4
check "each list reaches chase whole" test "$(grep -cF -- '--param 7:strategy.weights=\[0.5\,0.3\,0.2\]' lists.out)" = 2

# Bad options stop the sweep before anything runs.
bad_options=(
    "no document|--seeds 2"
    "a document that is not there|missing.xml"
    "a grid axis without values|--param chooser.weight= test.osbt.xml"
    "a grid axis without a property|--param chooser=1,2 test.osbt.xml"
    "seeds no number|--seeds two test.osbt.xml"
    "zero games|--games 0 test.osbt.xml"
    "two runs in one directory|--param n.p=a/b,a_b test.osbt.xml"
    "an unknown option|--fast test.osbt.xml"
    "a list left open|--param a.w=[1,2 test.osbt.xml"
)
for case in "${bad_options[@]}"; do
    description=${case%%|*}
    read -r -a arguments <<<"${case#*|}"
    run_sweep bad --out bad "${arguments[@]}"
    check "$description: exit code 2" test "$(status_of bad)" = 2
    check "$description: said why" grep -q "^sweep: " bad.err
    check "$description: nothing run" test ! -e bad
done

# The same grid over the real program, in lockstep: four runs of three
# games, and a second sweep gives the same table.
real_sweep() { # directory
    CHASE_BIN=$BUILD_DIR/src/Game/chase timeout 300 bash "$sweep" \
        --param "guard near.distance=4,8" --seeds 2 --games 3 -j 2 --out "$1" test.osbt.xml \
        -- --max-steps 400 --no-screenshots --lockstep >"$work/$1.out" 2>"$work/$1.err"
    echo $? >"$work/$1.status"
}
real_sweep played
real_sweep replayed
check "the real sweep succeeds" test "$(status_of played)" = 0
check "the real sweep has a header and four rows" test "$(lines_of played.out)" = 6
check "the real rows follow the grid, three games each" test "$(tail -n 4 played.out | cut -d'|' -f2,4)" = \
    "$(printf ' guard near.distance=%s test.osbt.xml lockstep speed max limit 400 seed %s | 3 \n' 4 1 4 2 8 1 8 2)"
check "a lockstep sweep repeats its table" cmp -s played.out replayed.out

if [ $failures -gt 0 ]; then
    echo "$failures checks failed" >&2
    exit 1
fi
