#!/usr/bin/env bash
# Plays the game headless until a number of games have ended and reports
# how they ended:
#
#   scripts/measure-games.sh [GAMES]        (default 20)
#
# The program (build/src/Game/chase, or $CHASE_BIN) runs with
# QT_QPA_PLATFORM=offscreen in a fresh working directory holding the
# repository's test.osbt.xml (or $MEASURE_DOCUMENT). Each "new game N" line
# is one game ended; each row of log.txt is one capture, and its second
# field, the kill time, is the number of cells the guard entered for that
# record. Once GAMES games have ended the program is sent SIGTERM, and the
# script prints:
#
#   games          games ended
#   captures       games the guard won (rows in log.txt)
#   wins           games the player won (the rest)
#   mean kill time the mean of the rows' kill times, in guard cell entries
#   mean seconds   the mean length of a game, from the program's start or
#                  the previous new game to the next
#
# A game that has not ended after $MEASURE_GAME_LIMIT seconds (default 300)
# stops the measurement: the script then reports what it has and exits 1.
# The working directory is removed afterwards unless MEASURE_KEEP=1.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
wanted=${1:-20}
if ! [[ $wanted =~ ^[0-9]+$ ]] || [ "$wanted" -lt 1 ]; then
    echo "usage: $0 [GAMES]" >&2
    exit 2
fi
bin=${CHASE_BIN:-$root/build/src/Game/chase}
document=${MEASURE_DOCUMENT:-$root/test.osbt.xml}
game_limit=${MEASURE_GAME_LIMIT:-300}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
case $document in /*) ;; *) document=$PWD/$document ;; esac
if [ ! -x "$bin" ]; then
    echo "measure: no program at $bin (build it, or set CHASE_BIN)" >&2
    exit 2
fi
if [ ! -r "$document" ]; then
    echo "measure: no document at $document" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/measure.XXXXXX")
cp "$document" "$work/test.osbt.xml"
debug=$work/debug.txt
: >"$debug"

(
    cd "$work" &&
    QT_QPA_PLATFORM=offscreen \
    QT_MESSAGE_PATTERN='%{time process} %{message}' \
    QT_LOGGING_RULES='chase.debug=true;bough.debug=false' \
    exec "$bin"
) >"$debug" 2>&1 &
pid=$!

games_ended() { grep -cE '^ *[0-9.]+ new game [0-9]+$' "$debug"; }

stalled=0
last_count=0
last_change=$SECONDS
while :; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "measure: the program ended by itself" >&2
        stalled=1
        break
    fi
    count=$(games_ended)
    [ "$count" -ge "$wanted" ] && break
    if [ "$count" -ne "$last_count" ]; then
        last_count=$count
        last_change=$SECONDS
    elif [ $((SECONDS - last_change)) -gt "$game_limit" ]; then
        echo "measure: game $((count + 1)) did not end within $game_limit s" >&2
        stalled=1
        break
    fi
    sleep 1
done

kill -TERM "$pid" 2>/dev/null
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

header=';Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;'
# Only the rows of games that ended before the count was reached.
games=$(games_ended)
[ "$games" -gt "$wanted" ] && games=$wanted
cut_at=$(grep -E '^ *[0-9.]+ new game [0-9]+$' "$debug" | awk -v n="$games" 'NR == n { print $1 }')
captures=$(awk -v cut="${cut_at:-0}" '$2 == "player" && $3 == "caught" && $1 <= cut' "$debug" | wc -l)
wins=$((games - captures))
mean_kill=$(grep -vxF "$header" "$work/log.txt" 2>/dev/null | head -n "$captures" |
    awk -F';' '{ sum += $2; n++ } END { if (n) printf "%.1f", sum / n; else print "-" }')
mean_seconds=$(grep -E '^ *[0-9.]+ new game [0-9]+$' "$debug" | head -n "$games" |
    awk '{ sum = $1 } END { if (NR) printf "%.1f", sum / NR; else print "-" }')

echo "games: $games"
echo "captures: $captures"
echo "wins: $wins"
echo "mean kill time: $mean_kill"
echo "mean seconds: $mean_seconds"

if [ "${MEASURE_KEEP:-0}" = 1 ]; then
    echo "kept: $work"
else
    rm -rf "$work"
fi
[ "$stalled" -eq 0 ]
