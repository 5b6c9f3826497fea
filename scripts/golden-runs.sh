#!/usr/bin/env bash
# Plays seeded lockstep runs and keeps what they decide, without what the
# clock or the paths decide: golden-runs.sh OUT GAMES SEED...
# For each seed, OUT/seedS/ gets log.txt, results.csv without duration_ms
# and summary.json without its wall-clock, machine, commit and path fields.
# Two builds that play the same games give the same bytes; tests/data/golden
# holds the accepted ones (regenerate them with:
# golden-runs.sh tests/data/golden 20 1 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 3 ] || { echo "usage: golden-runs.sh OUT GAMES SEED..." >&2; exit 2; }
out=$1 games=$2; shift 2
chase=${CHASE_BIN:-$root/build/src/Game/chase}
work=$(mktemp -d "${TMPDIR:-/tmp}/golden.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/test.osbt.xml" "$work/"

for seed in "$@"; do
  (cd "$work" && timeout 600 "$chase" --headless --quiet --lockstep --seed "$seed" \
      --games "$games" --speed max --max-steps 1000 --no-screenshots \
      --document test.osbt.xml --out "run$seed") &
done
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
[ $status -eq 0 ] || { echo "golden-runs.sh: a run failed" >&2; exit 1; }

for seed in "$@"; do
  mkdir -p "$out/seed$seed"
  cp "$work/run$seed/log.txt" "$out/seed$seed/log.txt"
  python3 - "$work/run$seed" "$out/seed$seed" <<'PY'
import csv, json, sys
run, dest = sys.argv[1], sys.argv[2]
with open(f"{run}/results.csv", newline="") as f:
    rows = list(csv.reader(f))
drop = rows[0].index("duration_ms")
with open(f"{dest}/results.csv", "w", newline="") as f:
    csv.writer(f, lineterminator="\n").writerows([r[:drop] + r[drop + 1:] for r in rows])
with open(f"{run}/summary.json") as f:
    summary = json.load(f)
# The clock's, the machine's and the checkout's: what the games decide stays.
for key in ("arguments", "games_per_minute", "wall_time_ms", "cores", "cores_online",
            "load_average", "commit", "describe"):
    summary.pop(key, None)
summary.get("document", {}).pop("path", None)
summary.get("game_length", {}).pop("ms", None)
with open(f"{dest}/summary.json", "w") as f:
    json.dump(summary, f, indent=1, sort_keys=True)
    f.write("\n")
PY
done
