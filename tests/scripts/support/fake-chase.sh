#!/usr/bin/env bash
# Stands in for chase in tests of scripts that run it in batch: reads the
# batch options, writes a results.csv and a summary.json of the kind chase
# writes into --out, and appends its arguments, one call a line, to
# $FAKE_CHASE_CALLS. A --param whose value is "crash" makes it fail with
# exit code 3 before it writes anything.
set -euo pipefail
seed=0 games=1 out=. document=test.osbt.xml
arguments=("$0" "$@")
while [ $# -gt 0 ]; do
    case $1 in
        --seed) seed=$2; shift 2 ;;
        --games) games=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --document) document=$2; shift 2 ;;
        --param)
            if [ "${2#*=}" = crash ]; then echo "fake chase: told to crash" >&2; exit 3; fi
            shift 2 ;;
        *) shift ;;
    esac
done
[ -n "${FAKE_CHASE_CALLS:-}" ] && echo "${arguments[*]:1}" >>"$FAKE_CHASE_CALLS"
mkdir -p "$out"
{
    printf 'game,outcome,guard_steps,player_steps,goals,duration_ms,interest,challenge,behavior_div,spatial_div,seed\r\n'
    for ((game = 1; game <= games; game++)); do
        printf '%d,caught,%d,5,1,100,0.5,0.5,0.5,0.5,%d\r\n' "$game" $((10 * game + seed)) "$seed"
    done
} >"$out/results.csv"
json_arguments=$(printf '"%s",' "${arguments[@]}")
cat >"$out/summary.json" <<JSON
{
    "arguments": [${json_arguments%,}],
    "document": {"path": "$document", "sha256": "00"},
    "seed": $seed,
    "games": $games,
    "guard_steps_caught": {"mean": $((5 * games + 5 + seed)), "ci95": {"low": $seed, "high": $((10 * games + 10 + seed))}},
    "interest": {"interest": 0.25},
    "published": {"I": 0.$seed}
}
JSON
echo "chase: $games games"
