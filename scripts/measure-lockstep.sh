#!/usr/bin/env bash
# Compares the rate of lockstep runs with free-running ones:
#
#   scripts/measure-lockstep.sh [GAMES] [REPEATS]
#
# runs, REPEATS times each (default 3) and alternating,
#
#   chase --headless --quiet --no-screenshots --speed max --seed 1 --games GAMES --free|--lockstep
#
# (GAMES defaults to 100) in a fresh directory holding the repository's
# document, and prints games per minute (from summary.json) for every run,
# then the median of each and their ratio. The program is
# build/src/Game/chase, or $CHASE_BIN.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-100}
repeats=${2:-3}
if ! [[ $games =~ ^[0-9]+$ && $repeats =~ ^[0-9]+$ ]] || [ "$games" -lt 1 ] || [ "$repeats" -lt 1 ]; then
    echo "usage: $0 [GAMES] [REPEATS]" >&2
    exit 2
fi
. "$root/scripts/measure-common.sh"
find_chase

# Games per minute of one run; empty when it failed.
rate() {
    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/measure-lockstep.XXXXXX")
    cp "$root/test.osbt.xml" "$work/"
    (cd "$work" && "$bin" --headless --quiet --no-screenshots --speed max --seed 1 --games "$games" "$@" \
        --out run >/dev/null 2>&1) &&
        summary_number "$work/run/summary.json" games_per_minute
    rm -rf "$work"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

free=()
locked=()
printf '%-12s %s\n' run games/min
for ((i = 1; i <= repeats; ++i)); do
    r=$(rate --free); free+=("$r"); printf '%-12s %s\n' "free $i" "${r:-failed}"
    r=$(rate --lockstep); locked+=("$r"); printf '%-12s %s\n' "lockstep $i" "${r:-failed}"
done
free_median=$(printf '%s\n' "${free[@]}" | grep . | median)
locked_median=$(printf '%s\n' "${locked[@]}" | grep . | median)
printf 'median free %s, lockstep %s games/min; lockstep/free %s\n' "$free_median" "$locked_median" \
    "$(awk -v a="$locked_median" -v b="$free_median" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
