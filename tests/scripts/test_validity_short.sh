#!/usr/bin/env bash
# A short scripts/validity.sh (2 runs of 4 games a side, the reference at
# --speed 10): it plays both sides and prints its table, the Mann-Whitney
# line, the trend over a run and a verdict.
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-validity.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! CHASE_BIN=$CHASE_BIN timeout 300 bash "$SOURCE_DIR/scripts/validity.sh" --runs 2 --games 4 --max-steps 300 \
    --jobs 2 --reference "--speed 10 --free" --out "$work/runs" >"$work/out" 2>"$work/err"; then
    echo "FAIL: validity.sh did not complete" >&2
    cat "$work/err" >&2
    exit 1
fi
failures=0
expect() { # description, extended regular expression
    if grep -Eq "$2" "$work/out"; then
        echo "ok: $1"
    else
        echo "FAIL: $1 (no line matching: $2)" >&2
        failures=$((failures + 1))
    fi
}
number='-?[0-9]+\.[0-9]+'
expect "both sides and their games" '^- reference: `--speed 10 --free`, 8 games$'
expect "the candidate is the deterministic engine" '^- candidate: `--lockstep --speed max`, 8 games$'
expect "the capture rate row" "^\| capture rate \(%\) \| $number .* \| (yes|no) \| 2.0 \((yes|no)\) \| (\*\*yes\*\*|no) \|$"
expect "the steps row" '^\| guard steps to a capture \(mean\) \|'
expect "the goals row" '^\| goals per game \|.*\| 0.15 '
expect "the spatial diversity row" '^\| spatial diversity per game \|'
# A side of 8 free games may catch nobody on a loaded machine: the line
# then has no U to give, and says so.
expect "the Mann-Whitney line" '^Median guard steps to a capture: .* Mann–Whitney U = ([0-9]+|—), p = '
expect "the trend of each side" '^\| candidate \| '
expect "a verdict" '^Verdict: '
# The reference's capture rate is the share of its games that results.csv
# says were caught.
rate=$(cat "$work"/runs/reference/seed*/results.csv | awk -F, '$1 ~ /^[0-9]+$/ { n++; c += $2 == "caught" } END { printf "%.1f", 100 * c / n }')
expect "the capture rate read from the runs" "^\| capture rate \(%\) \| $rate \["
[ -f "$work/runs/validity.md" ] && cmp -s "$work/out" "$work/runs/validity.md" \
    || { echo "FAIL: validity.md is not the table printed" >&2; failures=$((failures + 1)); }
if [ "$failures" -gt 0 ]; then
    cat "$work/out" >&2
    exit 1
fi
