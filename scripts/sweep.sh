#!/usr/bin/env bash
# Runs chase in batch over a grid of node parameters and seeds through GNU
# parallel, then sets the runs side by side with chase-summary:
#
#   scripts/sweep.sh [options] DOCUMENT [-- CHASE_OPTION...]
#
#   --param [UID:]NODE.PROPERTY=V1,V2,...  one axis of the grid; repeat for
#                       more axes: every combination of their values is run.
#                       A list value is one value in brackets:
#                       strategy.weights=[0.5,0.3,0.2],[0.4,0.3,0.3] is an
#                       axis of two runs
#   --seeds N           runs each combination with seeds 1..N (default 1)
#   --first-seed S      ... with seeds S..S+N-1 instead
#   --games N           games per run (default 10)
#   --out DIR           where the run directories go (default: sweep)
#   -j N, --jobs N      runs at once on each machine (default: one per core)
#   --sshlogin LOGIN    runs on other machines too, as GNU parallel's
#                       --sshlogin has it (repeatable; ":" is this machine).
#                       They must see DIR and DOCUMENT at the same paths
#                       (a shared file system) and chase where CHASE_BIN
#                       says, or on their PATH.
#   --csv               the table as CSV instead of Markdown
#   --dry-run           prints the runs' command lines, one a line, and
#                       stops (a job array can run them: see README.md)
#
# Each run is one
#   chase --headless --quiet --speed max --seed S --games N
#         --document DOCUMENT --param ... [CHASE_OPTION...] --out DIR/RUN
# with its output in DIR/RUN/chase.out and chase.err. RUN is named after
# the run's parameters and seed, e.g. "chooser.weight=2_seed3" (characters
# other than letters, digits and ._=+- become "_", and so do a "-" or "."
# at its start). GNU parallel's job log
# is DIR/joblog. The table goes to stdout and to DIR/summary.md (or
# summary.csv); a run that failed is listed on stderr with its exit code
# and left out of the table.
#
# Programs: $CHASE_BIN, else build/src/Game/chase, else chase on the PATH;
# $CHASE_SUMMARY_BIN, else build/src/chase-summary/chase-summary, else
# chase-summary on the PATH.
#
# Exit codes: 0 every run succeeded and was summarised; 1 some failed (the
# others are summarised); 2 bad options or a missing program.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2
    exit 2
}

fail() {
    echo "sweep: $*" >&2
    exit 2
}

absolute() {
    case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac
}

axes=()
seeds=1
first_seed=1
games=10
out=sweep
jobs=
logins=()
csv=
dry_run=
document=
extra=()

while [ $# -gt 0 ]; do
    case $1 in
        --param) [ $# -ge 2 ] || fail "--param needs NODE.PROPERTY=V1,V2,..."; axes+=("$2"); shift 2 ;;
        --param=*) axes+=("${1#--param=}"); shift ;;
        --seeds) [ $# -ge 2 ] || fail "--seeds needs a number"; seeds=$2; shift 2 ;;
        --first-seed) [ $# -ge 2 ] || fail "--first-seed needs a number"; first_seed=$2; shift 2 ;;
        --games) [ $# -ge 2 ] || fail "--games needs a number"; games=$2; shift 2 ;;
        --out) [ $# -ge 2 ] || fail "--out needs a directory"; out=$2; shift 2 ;;
        -j|--jobs) [ $# -ge 2 ] || fail "$1 needs a number"; jobs=$2; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --sshlogin) [ $# -ge 2 ] || fail "--sshlogin needs a login"; logins+=("$2"); shift 2 ;;
        --csv) csv=1; shift ;;
        --dry-run) dry_run=1; shift ;;
        -h|--help) usage ;;
        --) shift; extra=("$@"); break ;;
        -*) fail "unknown option $1 (see --help)" ;;
        *) [ -z "$document" ] || fail "one document only, got \"$document\" and \"$1\""; document=$1; shift ;;
    esac
done

[ -n "$document" ] || fail "no document given (see --help)"
[ -r "$document" ] || fail "cannot read the document $document"
for number in "seeds:$seeds" "games:$games"; do
    [[ ${number#*:} =~ ^[1-9][0-9]*$ ]] || fail "--${number%%:*} takes a whole number from 1, not \"${number#*:}\""
done
[[ $first_seed =~ ^[0-9]+$ ]] || fail "--first-seed takes a whole number from 0, not \"$first_seed\""
[ -z "$jobs" ] || [[ $jobs =~ ^[1-9][0-9]*$ ]] || fail "-j takes a whole number from 1, not \"$jobs\""
document=$(absolute "$document")
out=$(absolute "$out")

chase=${CHASE_BIN:-}
if [ -z "$chase" ]; then
    if [ -x "$root/build/src/Game/chase" ]; then chase=$root/build/src/Game/chase; else chase=chase; fi
fi
summary=${CHASE_SUMMARY_BIN:-}
if [ -z "$summary" ]; then
    if [ -x "$root/build/src/chase-summary/chase-summary" ]; then
        summary=$root/build/src/chase-summary/chase-summary
    else
        summary=chase-summary
    fi
fi
case $chase in */*) chase=$(absolute "$chase") ;; esac

# The values of an axis into the array list: split at the commas outside
# brackets, so that a bracketed list stays one value. False when a bracket
# is left open or closes none.
split_values() {
    local text=$1 value= depth=0 character i
    list=()
    for ((i = 0; i < ${#text}; i++)); do
        character=${text:i:1}
        case $character in
            '[') depth=$((depth + 1)) ;;
            ']') depth=$((depth - 1)); [ $depth -ge 0 ] || return 1 ;;
            ,) if [ $depth -eq 0 ]; then list+=("$value"); value=; continue; fi ;;
        esac
        value+=$character
    done
    [ $depth -eq 0 ] || return 1
    list+=("$value")
}

# The grid: each combination is one line of tab-separated
# NODE.PROPERTY=VALUE settings, the first axis varying slowest.
combinations=("")
for axis in "${axes[@]}"; do
    name=${axis%%=*}
    values=${axis#*=}
    [[ $axis == *=* && $name == ?*.?* && -n $values ]] || fail "--param takes NODE.PROPERTY=V1,V2,..., not \"$axis\""
    split_values "$values" || fail "--param $axis: a bracket of a list is not closed, or closes none"
    next=()
    for combination in "${combinations[@]}"; do
        for value in "${list[@]}"; do
            next+=("${combination:+$combination$'\t'}$name=$value")
        done
    done
    combinations=("${next[@]}")
done

directories=()
commands=()
declare -A taken=()
for combination in "${combinations[@]}"; do
    settings=()
    [ -n "$combination" ] && IFS=$'\t' read -r -a settings <<<"$combination"
    for ((seed = first_seed; seed < first_seed + seeds; seed++)); do
        label=
        for setting in "${settings[@]}"; do label+="${setting}_"; done
        label+="seed$seed"
        label=${label//[^A-Za-z0-9._=+-]/_}
        # Never an option's look nor a hidden or parent directory's,
        # whatever the node is called ("--csv", ".."): a leading "-" or "."
        # becomes "_" too.
        leading=${label%%[!-.]*}
        label=${leading//?/_}${label#"$leading"}
        [ -z "${taken[$label]:-}" ] || fail "two runs would share the directory $label: make the values differ in letters or digits"
        taken[$label]=1
        directory=$out/$label
        arguments=("$chase" --headless --quiet --speed max --seed "$seed" --games "$games" --document "$document")
        for setting in "${settings[@]}"; do arguments+=(--param "$setting"); done
        arguments+=("${extra[@]}" --out "$directory")
        printf -v command '%q ' "${arguments[@]}"
        printf -v prepare 'mkdir -p %q && ' "$directory"
        printf -v output '>%q 2>%q' "$directory/chase.out" "$directory/chase.err"
        directories+=("$directory")
        commands+=("$prepare$command$output")
    done
done

if [ -n "$dry_run" ]; then
    printf '%s\n' "${commands[@]}"
    exit 0
fi

command -v parallel >/dev/null || fail "GNU parallel is not installed (scripts/setup.sh installs it)"
command -v "$summary" >/dev/null || fail "no chase-summary at $summary (build it, or set CHASE_SUMMARY_BIN)"
mkdir -p "$out" || fail "cannot make $out"
# A job log left by an earlier sweep must not stand for this one's.
rm -f "$out/joblog"

options=(--joblog "$out/joblog")
[ -n "$jobs" ] && options+=(-j "$jobs")
for login in "${logins[@]}"; do options+=(--sshlogin "$login"); done
# On a terminal, the share of runs done and the time left.
[ -t 2 ] && options+=(--bar)
printf '%s\n' "${commands[@]}" | parallel "${options[@]}"

# The job log's columns: Seq Host Starttime JobRuntime Send Receive Exitval
# Signal Command; Seq counts the command lines from 1.
declare -A exits=() signals=()
if [ -r "$out/joblog" ]; then
    while IFS=$'\t' read -r sequence _ _ _ _ _ exitval signal _; do
        [[ $sequence =~ ^[0-9]+$ ]] || continue
        exits[$sequence]=$exitval
        signals[$sequence]=$signal
    done <"$out/joblog"
fi

succeeded=()
failures=()
for ((i = 0; i < ${#directories[@]}; i++)); do
    sequence=$((i + 1))
    directory=${directories[$i]}
    if [ -z "${exits[$sequence]:-}" ]; then
        failures+=("$directory: did not run")
    elif [ "${signals[$sequence]}" != 0 ]; then
        failures+=("$directory: killed by signal ${signals[$sequence]} (see $directory/chase.err)")
    elif [ "${exits[$sequence]}" != 0 ]; then
        failures+=("$directory: exit code ${exits[$sequence]} (see $directory/chase.err)")
    else
        succeeded+=("$directory")
    fi
done

status=0
if [ ${#succeeded[@]} -gt 0 ]; then
    table=$out/summary.md
    summary_options=()
    if [ -n "$csv" ]; then
        table=$out/summary.csv
        summary_options=(--csv)
    fi
    # After "--" no directory is read as an option.
    (cd "$out" && "$summary" "${summary_options[@]}" -- "${succeeded[@]#"$out"/}") >"$table"
    [ $? -eq 0 ] || status=1
    cat "$table"
fi
if [ ${#failures[@]} -gt 0 ]; then
    echo "sweep: ${#failures[@]} of ${#directories[@]} runs failed:" >&2
    printf '  %s\n' "${failures[@]}" >&2
    status=1
fi
exit $status
