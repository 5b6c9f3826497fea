#!/usr/bin/env bash
# A lockstep run gives the same games on one core as on four: the nested
# parallel document (scripts/attack-figures.sh explosion), whose parallel
# nodes reach the bounds on tree threads, and the shipped one. Each run is
# played pinned to one core twice and to four cores (or as many as there
# are) once; log.txt, results.csv without duration_ms and the
# "deterministic" field must agree, and the field must be true.
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-lockstep-cores.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
bash "$SOURCE_DIR/scripts/attack-figures.sh" --write-document explosion explosion.xml
cp "$SOURCE_DIR/test.osbt.xml" shipped.xml
cores=$(nproc)
many=$((cores < 4 ? cores - 1 : 3))

failures=0
play() { # document, cores, out
    timeout 300 taskset -c "$2" "$CHASE_BIN" --headless --quiet --lockstep --seed 1 --speed max --games 8 \
        --max-steps 1000 --no-screenshots --document "$1" --out "$3" >/dev/null 2>&1 || return 1
    python3 - "$3" <<'PY'
import csv, json, sys
run = sys.argv[1]
with open(f"{run}/results.csv", newline="") as f:
    rows = list(csv.reader(f))
drop = rows[0].index("duration_ms")
with open(f"{run}/games.csv", "w", newline="") as f:
    csv.writer(f).writerows([r[:drop] + r[drop + 1:] for r in rows])
with open(f"{run}/deterministic", "w") as f:
    f.write(str(json.load(open(f"{run}/summary.json")).get("deterministic")))
PY
}
same() { # run, run
    cmp -s "$1/log.txt" "$2/log.txt" && cmp -s "$1/games.csv" "$2/games.csv" \
        && cmp -s "$1/deterministic" "$2/deterministic"
}
for document in explosion shipped; do
    if ! { play $document.xml 0 $document-one && play $document.xml 0 $document-one-again \
        && play $document.xml 0-$many $document-many; }; then
        echo "FAIL: $document: a run did not complete" >&2
        failures=$((failures + 1))
        continue
    fi
    if same $document-one $document-one-again && same $document-one $document-many \
        && [ "$(cat $document-one/deterministic)" = True ]; then
        echo "ok: $document: the same games on one core and on $((many + 1))"
    else
        echo "FAIL: $document: the games differ between runs pinned to one core and to $((many + 1)):" >&2
        diff $document-one/games.csv $document-many/games.csv | head -n 10 >&2
        diff $document-one/games.csv $document-one-again/games.csv | head -n 10 >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
