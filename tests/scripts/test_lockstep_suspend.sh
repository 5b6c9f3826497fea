#!/usr/bin/env bash
# A lockstep run does not depend on wall time: suspended with SIGSTOP for
# 3 s three times while it plays (as Ctrl-Z or a batch system's suspend
# would), it writes the same log.txt and results.csv (duration_ms aside)
# as an undisturbed run of the same seed, and says "deterministic": true.
# The player's tree ponders between its moves (2,000,000 loop passes over a
# condition, which ask for nothing), so that the run is mostly inside a
# stretch of a tree that does not wait.
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-lockstep-suspend.XXXXXX")
trap 'kill -CONT $pid 2>/dev/null; rm -rf "$work"' EXIT
pid=
cd "$work"
python3 - "$SOURCE_DIR/test.osbt.xml" ponder.xml <<'PY'
import re, sys
document = open(sys.argv[1]).read()
player = re.search(r'<behaviortree[^>]*uid="10".*?</behaviortree>', document, re.S)
ponder = ('<behaviortree uid="10" name="ponder"><node nodetype="btLoopNode" name="game">'
          '<property name="repeat" value="-1"/><node nodetype="btLoopNode" name="ponder">'
          '<property name="repeat" value="2000000"/><node nodetype="isClose" name="near?">'
          '<property name="distance" value="3"/></node></node>'
          '<node nodetype="moveAwayUpDown" name="away up down"/>'
          '<node nodetype="moveAwayLeftRight" name="away left right"/></node></behaviortree>')
open(sys.argv[2], "w").write(document[:player.start()] + ponder + document[player.end():])
PY
options=(--headless --quiet --lockstep --seed 4 --speed max --games 5 --max-steps 200 --no-screenshots
         --document ponder.xml)

timeout 300 "$CHASE_BIN" "${options[@]}" --out calm >/dev/null 2>&1 || { echo "FAIL: the undisturbed run failed" >&2; exit 1; }
# Started without timeout(1), so that the signals reach chase itself; the
# watchdog bounds it instead.
"$CHASE_BIN" "${options[@]}" --out stopped >/dev/null 2>&1 &
pid=$!
(sleep 300 && kill -KILL $pid) >/dev/null 2>&1 &
watchdog=$!
stops=0
sleep 1
for _ in 1 2 3; do
    kill -STOP $pid 2>/dev/null || break
    sleep 3
    kill -CONT $pid
    stops=$((stops + 1))
    sleep 0.7
done
wait $pid || { echo "FAIL: the suspended run failed" >&2; exit 1; }
kill $watchdog 2>/dev/null
[ $stops -ge 2 ] || { echo "FAIL: the run ended before it could be suspended twice" >&2; exit 1; }

without_duration() {
    python3 -c 'import csv,sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
drop = rows[0].index("duration_ms")
csv.writer(sys.stdout).writerows([r[:drop] + r[drop + 1:] for r in rows])' "$1"
}
failures=0
if cmp -s calm/log.txt stopped/log.txt && [ "$(without_duration calm/results.csv)" = "$(without_duration stopped/results.csv)" ]; then
    echo "ok: suspended $stops times for 3 s, the run plays the same games"
else
    echo "FAIL: suspended $stops times for 3 s, the run plays other games:" >&2
    diff <(without_duration calm/results.csv) <(without_duration stopped/results.csv) | head -n 10 >&2
    failures=$((failures + 1))
fi
if grep -q '"deterministic": true' stopped/summary.json; then
    echo "ok: the suspended run says it is deterministic"
else
    echo "FAIL: the suspended run says: $(grep deterministic stopped/summary.json)" >&2
    failures=$((failures + 1))
fi
exit $((failures > 0))
