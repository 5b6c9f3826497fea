#!/usr/bin/env bash
# How scripts/sweep.sh scales with the runs it starts at once:
#
#   scripts/measure-sweep.sh [GAMES] [ROUNDS] [JOBS...]
#
# For every JOBS value J (default 1 2 4 8) it times one whole sweep of 2*J
# deterministic runs of GAMES games each (default 1000; seeds 1..2*J,
# --no-screenshots) with -j J, so that every job slot plays two runs.
# ROUNDS (default 3) rounds go through the J values in turn; the figures
# are the medians over the rounds: games and guard steps a second over the
# whole sweep (the runs, GNU parallel and the closing chase-summary), and
# the guard steps a second as a fraction of J times the one-job figure
# (steps, not games: the sweeps of more jobs play other seeds, whose games
# are longer or shorter). The machine's load average is
# printed before and after: other work on it takes cores from the sweep.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-1000}
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
jobs_list=("$@")
[ ${#jobs_list[@]} -gt 0 ] || jobs_list=(1 2 4 8)
if ! [[ $games =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [GAMES] [ROUNDS] [JOBS...]" >&2
    exit 2
fi
for j in "${jobs_list[@]}"; do
    [[ $j =~ ^[1-9][0-9]*$ ]] || { echo "measure-sweep: JOBS are whole numbers from 1, not \"$j\"" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/measure-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/test.osbt.xml" "$work/"

# One sweep with J jobs: "games/s guard_steps/s", empty when a run failed.
sweep_rate() {
    local j=$1 start end steps
    rm -rf "$work/sweep"
    start=$(date +%s.%N)
    if ! (cd "$work" && bash "$root/scripts/sweep.sh" --seeds $((2 * j)) --games "$games" -j "$j" \
            --out sweep test.osbt.xml -- --no-screenshots >/dev/null 2>&1); then
        return
    fi
    end=$(date +%s.%N)
    steps=$(awk -F, 'FNR == 1 { for (i = 1; i <= NF; ++i) if ($i == "guard_steps") c = i; next } { s += $c } END { print s }' \
        "$work"/sweep/*/results.csv)
    awk -v g=$((2 * j * games)) -v n="$steps" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f %.0f\n", g / (e - s), n / (e - s) }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
declare -A games_rates step_rates
for ((round = 1; round <= rounds; ++round)); do
    for j in "${jobs_list[@]}"; do
        r=$(sweep_rate "$j")
        printf 'round %d, %2d jobs: %s\n' "$round" "$j" \
            "$([ -n "$r" ] && printf '%s games/s, %s guard steps/s' $r || echo failed)"
        if [ -n "$r" ]; then
            games_rates[$j]+="${r% *} "
            step_rates[$j]+="${r#* } "
        fi
    done
done
one=$(printf '%s\n' ${step_rates[${jobs_list[0]}]:-} | median)
for j in "${jobs_list[@]}"; do
    g=$(printf '%s\n' ${games_rates[$j]:-} | median)
    m=$(printf '%s\n' ${step_rates[$j]:-} | median)
    awk -v j="$j" -v g="$g" -v m="$m" -v one="$one" -v first="${jobs_list[0]}" 'BEGIN {
        printf "median %2d jobs: %8.1f games/s, %9.0f guard steps/s, %.2f of linear\n", j, g, m,
            (one > 0 ? m / (one * j / first) : 0) }'
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
