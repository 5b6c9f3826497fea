#!/usr/bin/env bash
# Runs the game headless on a document for a while and reports what the run
# costs, then how long the program takes to end after SIGTERM:
#
#   scripts/measure-run.sh DOCUMENT [SECONDS]      (default 10)
#
# The program (build/src/Game/chase, or $CHASE_BIN) runs with
# QT_QPA_PLATFORM=offscreen in a fresh working directory that holds DOCUMENT
# as test.osbt.xml. Its threads and resident memory are sampled every 0.1 s.
# After SECONDS it is sent SIGTERM; if it has not ended 120 s later it is
# killed. The script prints:
#
#   peak threads      the most threads seen in one sample
#   peak rss MB       the resident memory's high-water mark (VmHWM)
#   cpu share %       CPU time over wall time until SIGTERM (100 = one core)
#   debug lines/s     lines on the debug output until SIGTERM, per second
#   exit after TERM s from SIGTERM to the program's end
#   exit code         the program's (143 when SIGTERM killed it, "killed"
#                     when it had to be killed)
#
# The working directory is removed afterwards unless MEASURE_KEEP=1.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 DOCUMENT [SECONDS]" >&2
    exit 2
fi
document=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seconds=${2:-10}
bin=${CHASE_BIN:-$root/build/src/Game/chase}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
    echo "measure: no program at $bin (build it, or set CHASE_BIN)" >&2
    exit 2
fi

work=$(mktemp -d)
cleanup() { [ "${MEASURE_KEEP:-0}" = 1 ] && echo "working directory: $work" || rm -rf "$work"; }
trap cleanup EXIT
cp "$document" "$work/test.osbt.xml"
cd "$work" || exit 2

QT_QPA_PLATFORM=offscreen "$bin" >stdout.txt 2>debug.txt &
pid=$!
ticks=$(getconf CLK_TCK)
start=$(date +%s.%N)
peak_threads=0
peak_rss=0
cpu_ticks=0
sample() {
    local threads rss stat
    threads=$(awk '/^Threads:/ {print $2}' /proc/$pid/status 2>/dev/null) || return 1
    rss=$(awk '/^VmHWM:/ {print $2}' /proc/$pid/status 2>/dev/null) || return 1
    stat=$(cut -d' ' -f14,15 /proc/$pid/stat 2>/dev/null) || return 1
    [ -n "$threads" ] || return 1
    [ "$threads" -gt "$peak_threads" ] && peak_threads=$threads
    [ -n "$rss" ] && [ "$rss" -gt "$peak_rss" ] && peak_rss=$rss
    cpu_ticks=$(( ${stat% *} + ${stat#* } ))
    return 0
}
end=$(echo "$start + $seconds" | bc)
while [ "$(echo "$(date +%s.%N) < $end" | bc)" = 1 ] && kill -0 $pid 2>/dev/null; do
    sample
    sleep 0.1
done
sample
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
lines=$(wc -l <debug.txt)

term=$(date +%s.%N)
kill -TERM $pid 2>/dev/null
code=""
for _ in $(seq 1 6000); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.02
done
if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid
    code=killed
fi
wait $pid
status=$?
[ -z "$code" ] && code=$status
exit_after=$(echo "$(date +%s.%N) - $term" | bc)

printf 'peak threads      %d\n' "$peak_threads"
printf 'peak rss MB       %.1f\n' "$(echo "$peak_rss / 1024" | bc -l)"
printf 'cpu share %%       %.0f\n' "$(echo "100 * $cpu_ticks / $ticks / $elapsed" | bc -l)"
printf 'debug lines/s     %.0f\n' "$(echo "$lines / $elapsed" | bc -l)"
printf 'exit after TERM s %.2f\n' "$exit_after"
printf 'exit code         %s\n' "$code"
