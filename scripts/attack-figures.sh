#!/usr/bin/env bash
# Runs chase on a hostile document and reports what it costs the machine:
# the peak thread count, the peak resident memory, the CPU share while it
# runs, debug lines per second, and the time from SIGTERM to its exit.
#
#   attack-figures.sh CHASE_BINARY CASE [SECONDS [CHASE_OPTION...]]
#
# CASE is one of: explosion (14 trees, each a parallel node over two
# references to the next), spin (loops that never ask for a move), zero
# (the document is /dev/zero), fifo (a named pipe with no writer), sparse
# (a 2 GB sparse file), learning (the repository's document with the guard's
# learning node at gamma 3e38). The program runs in a temporary directory with the
# offscreen platform for SECONDS (default 10), then gets SIGTERM; it is
# killed if it has not ended 90 s later. Options after SECONDS go to chase
# (say --lockstep --seed 1).
# attack-figures.sh --write-document CASE FILE writes the case's document to
# FILE and plays nothing (explosion and spin only).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

nodetypes() { sed -n '/<nodetypes>/,/<\/nodetypes>/p' "$root/test.osbt.xml"; }
reference() { echo "<node nodetype=\"[reference]\"><property name=\"reference\" value=\"$1\"/></node>"; }
tree() { echo "<behaviortree uid=\"$1\" name=\"t$1\">$2</behaviortree>"; }

write_document() { # case, then the file
case $1 in
explosion)
  { echo '<?xml version="1.0" encoding="UTF-8"?><data name="explosion">'; nodetypes; echo '<behaviortrees>'
    tree 10 "$(reference 100)"; tree 7 "$(reference 100)"
    for level in $(seq 100 112); do
      next=$((level + 1))
      tree $level "<node nodetype=\"btParallelNode\" name=\"level $level\">$(reference $next)$(reference $next)</node>"
    done
    tree 113 '<node nodetype="btLoopNode" name="hunt"><property name="repeat" value="-1"/><node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>'
    echo '</behaviortrees></data>'; } > "$2" ;;
spin)
  { echo '<?xml version="1.0" encoding="UTF-8"?><data name="spin">'; nodetypes; echo '<behaviortrees>'
    tree 10 '<node nodetype="btLoopNode" name="look"><property name="repeat" value="-1"/><node nodetype="isClose"><property name="distance" value="3"/></node></node>'
    tree 7 '<node nodetype="btLoopNode" name="idle"><property name="repeat" value="-1"/><node nodetype="[selector]" name="nothing"/></node>'
    echo '</behaviortrees></data>'; } > "$2" ;;
zero) ln -s /dev/zero test.osbt.xml ;;
fifo) mkfifo test.osbt.xml ;;
sparse) truncate -s 2G test.osbt.xml ;;
learning) sed 's|<property name="gamma" value="[^"]*"/>|<property name="gamma" value="3e38"/>|' \
            "$root/test.osbt.xml" > test.osbt.xml ;;
*) echo "unknown case $1" >&2; exit 2 ;;
esac
}

if [ "${1:-}" = --write-document ]; then
  write_document "$2" "$3"
  exit
fi
chase=$(realpath "$1"); case=$2; seconds=${3:-10}
shift $(($# < 3 ? $# : 3))
work=$(mktemp -d); [ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT; echo "in $work" >&2
cd "$work"
write_document "$case" test.osbt.xml

QT_QPA_PLATFORM=offscreen "$chase" "$@" 2>stderr.txt >/dev/null &
pid=$!
ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0; }
peak_threads=0; peak_rss_kb=0; last_ticks=0
start=$(date +%s.%N)
end=$(echo "$start + $seconds" | bc)
while kill -0 "$pid" 2>/dev/null && [ "$(echo "$(date +%s.%N) < $end" | bc)" = 1 ]; do
  threads=$(awk '/^Threads:/{print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  rss=$(awk '/^VmHWM:/{print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ "${threads:-0}" -gt "$peak_threads" ] && peak_threads=$threads
  [ "${rss:-0}" -gt "$peak_rss_kb" ] && peak_rss_kb=$rss
  last_ticks=$(cpu_ticks)
  sleep 0.2
done
ran=$(echo "$(date +%s.%N) - $start" | bc)
# A run with options writes its debug lines to debug.log.
lines=$(cat stderr.txt debug.log 2>/dev/null | wc -l)
if kill -0 "$pid" 2>/dev/null; then
  term=$(date +%s.%N)
  kill -TERM "$pid"
  for _ in $(seq 900); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  wait "$pid"; status=$?
  exit_s=$(echo "$(date +%s.%N) - $term" | bc)
else
  wait "$pid"; status=$?; exit_s="(ended by itself)"
fi
cpu=$(echo "scale=1; 100 * $last_ticks / $ticks_per_s / $ran" | bc)
printf 'case %s: peak threads %s, peak RSS %s MB, CPU %s %% of one core, %s debug lines/s, exit after SIGTERM %s s, exit code %s\n' \
  "$case" "$peak_threads" "$((peak_rss_kb / 1024))" "$cpu" "$(echo "$lines / $ran" | bc)" "$exit_s" "$status"
grep -m2 -E "fails: its|Could not open|left running" stderr.txt || true
