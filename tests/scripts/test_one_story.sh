#!/usr/bin/env bash
# One batch run, every record of it: log.txt's rows (one per capture, its
# record running from the last capture), results.csv's figures per game,
# summary.json's final figures and published I, visits.csv, chase-interest
# over the run directory and chase-summary's row give the same figures.
set -uo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${CHASE_BIN:?}"
interest=$BUILD_DIR/src/chase-interest/chase-interest
summary=$BUILD_DIR/src/chase-summary/chase-summary
work=$(mktemp -d "${TMPDIR:-/tmp}/test-one-story.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$SOURCE_DIR/test.osbt.xml" "$work/"
cd "$work"

# Seed 4 with a step limit of 300 gives captures, wins and limits.
if ! timeout 300 "$CHASE_BIN" --headless --quiet --no-screenshots --seed 4 --games 16 --speed max \
    --max-steps 300 --out run 2>run.err; then
    echo "FAIL: the run did not complete" >&2
    cat run.err >&2
    exit 1
fi
timeout 60 "$interest" run >interest.json 2>interest.err || { echo "FAIL: chase-interest over the run directory" >&2; cat interest.err >&2; exit 1; }
timeout 60 "$summary" --csv run >summary.csv 2>summary.err || { echo "FAIL: chase-summary" >&2; cat summary.err >&2; exit 1; }

python3 - run interest.json summary.csv <<'PY'
import csv, json, sys
run, interest_file, summary_file = sys.argv[1:4]
failures = []
def check(description, ok):
    print(("ok: " if ok else "FAIL: ") + description, file=sys.stdout if ok else sys.stderr)
    if not ok:
        failures.append(description)

# log.txt writes 6 significant digits; results.csv's figures, computed in
# single precision over the same records, may round to the next digit.
def same_figure(a, b):
    return abs(float(a) - float(b)) <= 2e-6 * max(1.0, abs(float(b)))

with open(f"{run}/results.csv", newline="") as f:
    games = list(csv.DictReader(f))
with open(f"{run}/log.txt") as f:
    rows = [line.rstrip("\n").split(";") for line in f if not line.startswith(";Board;")]
with open(f"{run}/summary.json") as f:
    summary = json.load(f)
with open(interest_file) as f:
    interest = json.load(f)
with open(summary_file, newline="") as f:
    table = list(csv.DictReader(f))
visits = {}
with open(f"{run}/visits.csv", newline="") as f:
    for row in csv.DictReader(f):
        visits[row["game"]] = visits.get(row["game"], 0) + int(row["visits"])

outcomes = {g["outcome"] for g in games}
check("the run has captures and other endings", "caught" in outcomes and len(outcomes) > 1)
check("one log row per capture", len(rows) == sum(g["outcome"] == "caught" for g in games))
check("visits.csv adds up to each game's guard steps",
      all(visits.get(g["game"], 0) == int(g["guard_steps"]) for g in games))

# A game's figures are the log's after the last capture so far: the row of
# its own capture, or the one before it.
columns = ("interest", "challenge", "behavior_div", "spatial_div")
captured, agree = 0, True
for g in games:
    if g["outcome"] == "caught":
        captured += 1
    expected = rows[captured - 1][3:7] if captured else ["0", "0", "0", "0"]
    agree &= all(same_figure(g[c], v) for c, v in zip(columns, expected))
check("every game's figures in results.csv are the log's after its last capture", agree)

final = summary["interest"]
last_game = games[-1]
check("summary.json's final figures are the last game's in results.csv",
      [final[k] for k in ("interest", "challenge", "behavior_div", "spatial_div")] == [float(last_game[c]) for c in columns])
seed = interest["seed"]
check("chase-interest's figures over the run directory are summary.json's",
      [seed["interest"], seed["challenge"], seed["behavioral"], seed["spatial"]]
      == [final["interest"], final["challenge"], final["behavior_div"], final["spatial_div"]])
check("chase-interest counts the captures' records and the games played out",
      interest["records"] == len(rows) and interest["games"] == len(games))
check("chase-interest's published I is summary.json's", interest["published"] == summary["published"])
check("chase-summary's I and interest are summary.json's",
      len(table) == 1 and float(table[0]["published_i"]) == summary["published"]["I"]
      and float(table[0]["interest"]) == final["interest"])
sys.exit(1 if failures else 0)
PY
