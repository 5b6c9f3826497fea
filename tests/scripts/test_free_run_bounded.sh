#!/usr/bin/env bash
# A free run at full speed of the nested-parallel document (the one
# scripts/attack-figures.sh explosion writes) keeps its memory and honours
# SIGTERM: requests its figures have not taken up do not pile up. The run
# plays for 12 s; its resident memory may grow by at most 40 MB between
# the 3rd and the 12th second, and after SIGTERM it must end within 10 s.
set -uo pipefail
: "${SOURCE_DIR:?}" "${CHASE_BIN:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/test-free-run-bounded.XXXXXX")
cd "$work"
bash "$SOURCE_DIR/scripts/attack-figures.sh" --write-document explosion test.osbt.xml
QT_QPA_PLATFORM=offscreen "$CHASE_BIN" --headless --free --speed max --games 100000 \
    --no-screenshots --out run >/dev/null 2>stderr.txt &
pid=$!
trap 'kill -KILL $pid 2>/dev/null; rm -rf "$work"' EXIT
rss() { awk '/^VmRSS:/{print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || echo 0; }
sleep 3
early=$(rss)
sleep 9
late=$(rss)
kill -TERM $pid
ended=no
for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || { ended=yes; break; }
    sleep 0.1
done
failures=0
echo "resident memory ${early} MB at 3 s, ${late} MB at 12 s; ended within 10 s of SIGTERM: $ended"
if [ "$early" -eq 0 ] || [ "$late" -eq 0 ]; then
    echo "FAIL: the run ended before it was measured"; cat stderr.txt; failures=1
elif [ $((late - early)) -gt 40 ]; then
    echo "FAIL: resident memory grew by $((late - early)) MB"; failures=1
fi
[ $ended = yes ] || { echo "FAIL: still running 10 s after SIGTERM"; failures=1; }
exit $failures
