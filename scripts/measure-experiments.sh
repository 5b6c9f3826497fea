#!/usr/bin/env bash
# Measures how fast batch runs play: games per minute and CPU time per game
# on the repository's document, for each pace asked for:
#
#   scripts/measure-experiments.sh [GAMES] [PACE...]
#
# GAMES defaults to 200. A PACE is a --speed value (1, 10, max) or
# "max-no-screenshots"; the default is all four: 1 10 max max-no-screenshots.
# Each runs
#
#   chase --headless --quiet --seed 1 --games GAMES --speed X [--no-screenshots]
#
# in a fresh directory holding the document, and prints one line:
#
#   pace  games  wall s  games/min  cpu s  cpu ms/game  caught won limit
#
# games/min comes from the run's summary.json (first game to the end of the
# run); wall and CPU time are the whole process's, start-up included. The
# program is build/src/Game/chase, or $CHASE_BIN. The directories are
# removed afterwards unless MEASURE_KEEP=1.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-200}
shift || true
paces=("$@")
[ ${#paces[@]} -eq 0 ] && paces=(1 10 max max-no-screenshots)
if ! [[ $games =~ ^[0-9]+$ ]] || [ "$games" -lt 1 ]; then
    echo "usage: $0 [GAMES] [PACE...]" >&2
    exit 2
fi
. "$root/scripts/measure-common.sh"
find_chase


# How many rows of results.csv have outcome $2.
outcomes() {
    awk -F, -v o="$2" 'NR > 1 && $2 == o { n++ } END { print n + 0 }' "$1"
}

printf '%-20s %6s %8s %10s %8s %12s %s\n' pace games "wall s" games/min "cpu s" "cpu ms/game" "caught won limit"
status=0
for pace in "${paces[@]}"; do
    extra=()
    speed=$pace
    if [ "$pace" = max-no-screenshots ]; then
        speed=max
        extra=(--no-screenshots)
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/measure-experiments.XXXXXX")
    cp "$root/test.osbt.xml" "$work/"
    start=$(date +%s.%N)
    # CPU time of the child, from the shell's own accounting.
    ( cd "$work" && exec "$bin" --headless --quiet --seed 1 --games "$games" --speed "$speed" "${extra[@]}" \
        --out results ) 2>"$work/stderr.txt"
    code=$?
    end=$(date +%s.%N)
    # Redirected, the builtin runs in this shell, which counts its children.
    times >"$work/times.txt"
    read -r cpu_user cpu_system < <(tail -n 1 "$work/times.txt" | awk '{
        split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2], s[1] * 60 + s[2] }')
    cpu=$(awk -v u="$cpu_user" -v s="$cpu_system" -v p="${cpu_before:-0}" 'BEGIN { printf "%.1f", u + s - p }')
    cpu_before=$(awk -v u="$cpu_user" -v s="$cpu_system" 'BEGIN { print u + s }')
    if [ $code -ne 0 ] || [ ! -f "$work/results/summary.json" ]; then
        echo "measure: pace $pace ended with exit code $code:" >&2
        tail -n 5 "$work/stderr.txt" >&2
        status=1
        continue
    fi
    s=$work/results/summary.json
    r=$work/results/results.csv
    printf '%-20s %6s %8.1f %10s %8s %12.1f %s %s %s\n' "$pace" "$(($(wc -l <"$r") - 1))" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$(summary_number "$s" games_per_minute | awk '{ printf "%.1f", $1 }')" "$cpu" \
        "$(awk -v c="$cpu" -v g="$games" 'BEGIN { print c * 1000 / g }')" \
        "$(outcomes "$r" caught)" "$(outcomes "$r" won)" "$(outcomes "$r" limit)"
    if [ "${MEASURE_KEEP:-0}" = 1 ]; then
        echo "kept: $work" >&2
    else
        rm -rf "$work"
    fi
done
exit $status
