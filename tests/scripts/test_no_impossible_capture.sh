#!/usr/bin/env bash
# Free-running games at --speed 10 and --speed max: no capture comes before
# the figures can have met. The start cells are 12 steps apart, so a
# capture needs at least 10 steps of the two figures together; fewer means
# the game ended on something the last game left behind.
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-impossible.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$SOURCE_DIR/test.osbt.xml" "$work/"
cd "$work"

# speed, games, seed: one run each, two at a time.
runs=("10 60 11" "10 60 12" "max 150 13" "max 150 14")
play() { # speed games seed
    timeout 150 "$CHASE_BIN" --headless --quiet --free --speed "$1" --games "$2" --seed "$3" \
        --max-steps 200 --no-screenshots --out "run-$1-$3" 2>"run-$1-$3.err"
}
failures=0
for pair in "0 1" "2 3"; do
    pids=()
    for i in $pair; do
        play ${runs[$i]} &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || { echo "FAIL: a run did not end cleanly (exit $?)" >&2; failures=$((failures + 1)); }
    done
done

games=0
impossible=0
for run in run-*/; do
    [ -f "$run/results.csv" ] || { echo "FAIL: $run wrote no results.csv" >&2; failures=$((failures + 1)); continue; }
    grep -q '"engine": "free"' "$run/summary.json" || { echo "FAIL: $run was not a free run" >&2; failures=$((failures + 1)); }
    read -r played found < <(awk -F, 'NR > 1 { n++; if ($2 == "caught" && $3 + $4 < 10) { bad++; print FILENAME ": game " $1 ": caught after " $3 " + " $4 " steps" > "/dev/stderr" } }
        END { print n + 0, bad + 0 }' "$run/results.csv")
    games=$((games + played))
    impossible=$((impossible + found))
done
if [ "$games" -lt 300 ]; then
    echo "FAIL: only $games games were played" >&2
    failures=$((failures + 1))
fi
if [ "$impossible" -gt 0 ]; then
    echo "FAIL: $impossible of $games games ended with a capture before the figures could meet" >&2
    failures=$((failures + 1))
else
    echo "ok: $games free games at --speed 10 and max, no capture under 10 steps"
fi
[ "$failures" -eq 0 ]
