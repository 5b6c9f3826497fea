#!/usr/bin/env bash
# Games per minute and CPU per guard step of deterministic runs on one core,
# for two programs in turn (a build before a change and one after it):
#
#   scripts/measure-engine.sh [GAMES] [REPEATS] [CORE]
#
# runs, REPEATS times each (default 5), alternating,
#
#   taskset -c CORE chase --headless --quiet --no-screenshots --seed 1 --games GAMES --speed max
#
# (a batch run is deterministic unless --free is given; GAMES defaults to
# 200, CORE to the last one) in a fresh directory holding the repository's
# document, and prints for every run its games per minute (summary.json),
# its CPU time (user and system, from time(1)), that over the guard steps
# of all its games (results.csv) and its context switches (voluntary and
# forced) per guard step, then the medians. A run that is not
# deterministic (summary.json) counts as failed.
# "after" is build/src/Game/chase, or $CHASE_BIN; "before" is $BEFORE_BIN,
# a build to compare with (for instance of a commit before a change, built
# with: git worktree add --detach DIR COMMIT && bash DIR/scripts/build.sh build).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-200}
repeats=${2:-5}
core=${3:-$(($(nproc) - 1))}
if ! [[ $games =~ ^[0-9]+$ && $repeats =~ ^[0-9]+$ && $core =~ ^[0-9]+$ ]] || [ "$games" -lt 1 ] || [ "$repeats" -lt 1 ]; then
    echo "usage: $0 [GAMES] [REPEATS] [CORE]" >&2
    exit 2
fi
. "$root/scripts/measure-common.sh"
find_chase
after=$bin
before=${BEFORE_BIN:-}
if [ ! -x "$before" ]; then
    echo "measure-engine: set BEFORE_BIN to a build to compare with" >&2
    exit 2
fi

# One run: "games/min cpu_s us_per_guard_step switches_per_guard_step";
# empty when it failed.
measure() {
    local program=$1 work
    work=$(mktemp -d "${TMPDIR:-/tmp}/measure-engine.XXXXXX")
    cp "$root/test.osbt.xml" "$work/"
    if (cd "$work" && /usr/bin/time -f '%U %S %w %c' -o cpu.txt \
            taskset -c "$core" "$program" --headless --quiet --no-screenshots --seed 1 --games "$games" \
            --speed max --out run >/dev/null 2>&1) \
        && grep -q '^    "deterministic": true' "$work/run/summary.json"; then
        local rate cpu switches steps
        rate=$(summary_number "$work/run/summary.json" games_per_minute)
        cpu=$(awk '{ print $1 + $2 }' "$work/cpu.txt")
        switches=$(awk '{ print $3 + $4 }' "$work/cpu.txt")
        steps=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "guard_steps") c = i; next } { s += $c } END { print s }' \
            "$work/run/results.csv")
        awk -v r="$rate" -v c="$cpu" -v w="$switches" -v s="$steps" \
            'BEGIN { printf "%.0f %.2f %.1f %.3f\n", r, c, (s > 0 ? c * 1e6 / s : 0), (s > 0 ? w / s : 0) }'
    fi
    rm -rf "$work"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -a before_runs after_runs
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %8s %14s %16s\n' run games/min cpu_s us/guard_step switches/step
for ((i = 1; i <= repeats; ++i)); do
    r=$(measure "$before"); before_runs+=("$r")
    printf '%-10s %10s %8s %14s %16s\n' "before $i" ${r:-failed - - -}
    r=$(measure "$after"); after_runs+=("$r")
    printf '%-10s %10s %8s %14s %16s\n' "after $i" ${r:-failed - - -}
done
for side in before after; do
    declare -n runs=${side}_runs
    printf 'median %-6s %s games/min, %s s CPU, %s us CPU per guard step, %s context switches per guard step\n' "$side" \
        "$(printf '%s\n' "${runs[@]}" | awk 'NF { print $1 }' | median)" \
        "$(printf '%s\n' "${runs[@]}" | awk 'NF { print $2 }' | median)" \
        "$(printf '%s\n' "${runs[@]}" | awk 'NF { print $3 }' | median)" \
        "$(printf '%s\n' "${runs[@]}" | awk 'NF { print $4 }' | median)"
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
