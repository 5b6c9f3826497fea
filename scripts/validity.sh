#!/usr/bin/env bash
# Does a way of playing give the games that real-time play gives? Plays a
# reference (by default real pace: --speed 1 --free) and a candidate (by
# default the deterministic engine at full speed: --lockstep --speed max)
# on the same seeds, runs of GAMES games each, one run per core at a time
# through GNU parallel, and compares them: capture rate, the guard's steps
# to a capture, goals per game and the spatial diversity of the guard's
# games (its visit entropy per game, from visits.csv). The guard learns
# over a run, so the games of one run are not independent: every interval
# is a bootstrap over runs (the runs of one seed resampled together), and
# the Mann-Whitney test on the steps, which takes games as independent,
# is a second opinion only. Last, the hunt's length early and late in a
# run (games 1-10 against 25-34) for each side.
#
#   validity.sh [--runs N] [--games G] [--max-steps T] [--first-seed S]
#               [--jobs J] [--out DIR] [--reference "ARGS"] [--candidate "ARGS"]
#               [--reference-prefix "CMD"] [--candidate-prefix "CMD"]
#               [--reference-from DIR]
#
# Defaults: 18 runs of 34 games (612 games a side), --max-steps 1000, seeds
# from 1001, as many jobs as cores, a new directory under /tmp (kept, and
# named at the end). A prefix runs before chase, e.g. "taskset -c 0".
# --reference-from DIR takes the reference runs of an earlier validity.sh
# output directory (DIR/reference) instead of playing them again: real pace
# takes minutes, and one reference serves many candidates. Its runs must be
# of the same seeds, games and step limit; the table says where they came
# from.
# The table goes to standard output and to DIR/validity.md; the exit code
# is 0 when every run completed, whatever the comparison found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
chase=${CHASE_BIN:-$root/build/src/Game/chase}
runs=18 games=34 max_steps=1000 first_seed=1001 jobs=$(nproc) out=""
reference="--speed 1 --free" candidate="--lockstep --speed max"
reference_prefix="" candidate_prefix="" reference_from=""
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2 ;;
    --games) games=$2 ;;
    --max-steps) max_steps=$2 ;;
    --first-seed) first_seed=$2 ;;
    --jobs) jobs=$2 ;;
    --out) out=$2 ;;
    --reference) reference=$2 ;;
    --candidate) candidate=$2 ;;
    --reference-prefix) reference_prefix=$2 ;;
    --candidate-prefix) candidate_prefix=$2 ;;
    --reference-from) reference_from=$2 ;;
    *) echo "validity.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
command -v parallel >/dev/null || { echo "validity.sh: needs GNU parallel (scripts/setup.sh installs it)" >&2; exit 2; }
[ -x "$chase" ] || { echo "validity.sh: no chase at $chase (build first, or set CHASE_BIN)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/validity.XXXXXX")
mkdir -p "$out"
cp "$root/test.osbt.xml" "$out/test.osbt.xml"
# A real-pace step is 40 ms; a run may take every game to the step limit.
limit=$((games * max_steps / 20 + 300))

play_side() { # name, prefix, arguments
    local name=$1 prefix=$2 arguments=$3 seed
    : >"$out/$name.jobs"
    for ((i = 0; i < runs; i++)); do
        seed=$((first_seed + i))
        echo "cd '$out' && $prefix timeout $limit '$chase' --headless --quiet --no-screenshots --document test.osbt.xml" \
            "--games $games --max-steps $max_steps --seed $seed $arguments --out $name/seed$seed 2>$name-seed$seed.err" \
            >>"$out/$name.jobs"
    done
    echo "validity.sh: $runs runs of $games games, $name: $arguments" >&2
    parallel --will-cite --jobs "$jobs" <"$out/$name.jobs" \
        || { echo "validity.sh: a $name run failed (see $out/$name-seed*.err)" >&2; exit 1; }
}
start=$(date +%s)
if [ -n "$reference_from" ]; then
    [ -d "$reference_from/reference" ] || { echo "validity.sh: no reference runs in $reference_from" >&2; exit 2; }
    rm -rf "$out/reference"
    ln -s "$(cd "$reference_from/reference" && pwd)" "$out/reference"
    echo "validity.sh: reference runs taken from $reference_from" >&2
else
    play_side reference "$reference_prefix" "$reference"
fi
play_side candidate "$candidate_prefix" "$candidate"
echo "validity.sh: played in $(($(date +%s) - start)) s; runs in $out" >&2

python3 - "$out" "$reference" "$candidate" <<'PY' | tee "$out/validity.md"
import csv, glob, math, os, random, statistics, sys

out, reference_args, candidate_args = sys.argv[1:4]
BOOTSTRAP = 2000
THRESHOLDS = {"capture": 2.0, "steps": 10.0, "goals": 0.15, "spatial": None}

def entropy(counts):
    total = sum(counts)
    if total <= 1:
        return 0.0
    return -sum(c / total * math.log(c / total) for c in counts if c > 0) / math.log(total)

def read_run(directory):
    with open(os.path.join(directory, "results.csv"), newline="") as f:
        games = [g for g in csv.DictReader(f) if g["outcome"] != "reset"]
    visits = {}
    with open(os.path.join(directory, "visits.csv"), newline="") as f:
        for row in csv.DictReader(f):
            visits.setdefault(row["game"], []).append(int(row["visits"]))
    return [{"game": int(g["game"]), "caught": g["outcome"] == "caught", "steps": int(g["guard_steps"]),
             "goals": int(g["goals"]), "spatial": entropy(visits.get(g["game"], []))} for g in games]

def read_side(name):
    runs = {}
    for directory in glob.glob(os.path.join(out, name, "seed*")):
        runs[int(os.path.basename(directory)[4:])] = read_run(directory)
    return runs

reference, candidate = read_side("reference"), read_side("candidate")
seeds = sorted(set(reference) & set(candidate))
if not seeds:
    sys.exit("validity.sh: no seed has runs on both sides")

def pooled(runs, measure):
    games = [g for run in runs for g in run]
    if measure == "capture":
        return 100.0 * sum(g["caught"] for g in games) / len(games) if games else float("nan")
    if measure == "steps":
        steps = [g["steps"] for g in games if g["caught"]]
        return statistics.fmean(steps) if steps else float("nan")
    values = [g[measure] for g in games]
    return statistics.fmean(values) if values else float("nan")

def trend(runs, early=(1, 10), late=(25, 34)):
    def window(low, high):
        steps = [g["steps"] for run in runs for g in run if g["caught"] and low <= g["game"] <= high]
        return statistics.fmean(steps) if steps else float("nan")
    return window(*late) - window(*early), window(*early), window(*late)

def interval(values):
    values = sorted(v for v in values if not math.isnan(v))
    if len(values) < 20:
        return float("nan"), float("nan")
    return values[int(0.025 * len(values))], values[int(0.975 * len(values)) - 1]

rng = random.Random(19)
resamples = [[rng.choice(seeds) for _ in seeds] for _ in range(BOOTSTRAP)]

def boot(statistic):
    return interval([statistic(pick) for pick in resamples])

def side(runs, pick):
    return [runs[s] for s in pick]

def mann_whitney(a, b):
    ranked = sorted([(v, 0) for v in a] + [(v, 1) for v in b])
    ranks, ties, i = [0.0] * len(ranked), 0.0, 0
    while i < len(ranked):
        j = i
        while j < len(ranked) and ranked[j][0] == ranked[i][0]:
            j += 1
        for k in range(i, j):
            ranks[k] = (i + j + 1) / 2.0
        ties += (j - i) ** 3 - (j - i)
        i = j
    n1, n2 = len(a), len(b)
    if n1 == 0 or n2 == 0:
        return float("nan"), float("nan")
    r1 = sum(r for r, (_, which) in zip(ranks, ranked) if which == 0)
    u = r1 - n1 * (n1 + 1) / 2.0
    n = n1 + n2
    variance = n1 * n2 / 12.0 * ((n + 1) - ties / (n * (n - 1)))
    if variance <= 0:
        return u, 1.0
    z = (abs(u - n1 * n2 / 2.0) - 0.5) / math.sqrt(variance)
    return u, math.erfc(max(z, 0.0) / math.sqrt(2))

def fmt(value, digits=1):
    return "—" if math.isnan(value) else f"{value:.{digits}f}"

def fmt_interval(bounds, digits=1):
    return "—" if any(math.isnan(b) for b in bounds) else f"[{bounds[0]:.{digits}f}, {bounds[1]:.{digits}f}]"

ref_runs, cand_runs = [reference[s] for s in seeds], [candidate[s] for s in seeds]
ref_games = sum(len(r) for r in ref_runs)
cand_games = sum(len(r) for r in cand_runs)
print(f"# validity: {len(seeds)} runs per side, seeds {seeds[0]}–{seeds[-1]}\n")
print(f"- reference: `{reference_args}`, {ref_games} games")
print(f"- candidate: `{candidate_args}`, {cand_games} games\n")
print("| measure | reference [95 % CI] | candidate [95 % CI] | difference [95 % CI] | excludes 0 | larger than | differs |")
print("|---|---|---|---|---|---|---|")
rows = [("capture", "capture rate (%)", 1), ("steps", "guard steps to a capture (mean)", 1),
        ("goals", "goals per game", 2), ("spatial", "spatial diversity per game", 3)]
verdicts = []
for key, label, digits in rows:
    r, c = pooled(ref_runs, key), pooled(cand_runs, key)
    r_ci = boot(lambda pick: pooled(side(reference, pick), key))
    c_ci = boot(lambda pick: pooled(side(candidate, pick), key))
    d_ci = boot(lambda pick: pooled(side(candidate, pick), key) - pooled(side(reference, pick), key))
    excludes = not any(math.isnan(b) for b in d_ci) and (d_ci[0] > 0 or d_ci[1] < 0)
    threshold = THRESHOLDS[key]
    large = threshold is None or abs(c - r) > threshold
    differs = excludes and large
    verdicts.append((label, differs))
    print(f"| {label} | {fmt(r, digits)} {fmt_interval(r_ci, digits)} | {fmt(c, digits)} {fmt_interval(c_ci, digits)} "
          f"| {fmt(c - r, digits)} {fmt_interval(d_ci, digits)} | {'yes' if excludes else 'no'} "
          f"| {'—' if threshold is None else threshold} {'(yes)' if threshold is not None and large else '(no)' if threshold is not None else ''} "
          f"| {'**yes**' if differs else 'no'} |")

ref_steps = [g["steps"] for run in ref_runs for g in run if g["caught"]]
cand_steps = [g["steps"] for run in cand_runs for g in run if g["caught"]]
u, p = mann_whitney(ref_steps, cand_steps)
medians = [statistics.median(s) if s else float("nan") for s in (ref_steps, cand_steps)]
print(f"\nMedian guard steps to a capture: reference {fmt(medians[0])}, candidate {fmt(medians[1])}; "
      f"Mann–Whitney U = {fmt(u, 0)}, p = {p:.3g} ({'≥' if p >= 0.01 else '<'} 0.01)"
      f" over {len(ref_steps)} and {len(cand_steps)} captures.\n")

print("| hunt length over a run | games 1–10 | games 25–34 | late − early [95 % CI] |")
print("|---|---|---|---|")
for name, runs, all_runs in (("reference", ref_runs, reference), ("candidate", cand_runs, candidate)):
    change, early, late = trend(runs)
    ci = boot(lambda pick: trend(side(all_runs, pick))[0])
    print(f"| {name} | {fmt(early)} | {fmt(late)} | {fmt(change)} {fmt_interval(ci)} |")

shown = [label for label, differs in verdicts if differs]
print("\nVerdict: " + ("the candidate differs from the reference in " + ", ".join(shown) if shown
                       else "no difference whose interval excludes zero and exceeds its threshold")
      + f"; Mann–Whitney p {'≥' if p >= 0.01 else '<'} 0.01.")
PY
