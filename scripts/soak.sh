#!/usr/bin/env bash
# Plays the game unattended and checks that it keeps playing:
#
#   scripts/soak.sh SECONDS
#
# The program (build/src/Game/chase, or $CHASE_BIN) runs headless
# (QT_QPA_PLATFORM=offscreen) in a fresh working directory holding the
# repository's test.osbt.xml (or $SOAK_DOCUMENT). Its debug output goes to
# debug.txt there, each line stamped with the seconds since the program
# started; its resident memory is sampled into rss.txt. After SECONDS it is
# sent SIGTERM, and then these checks must hold:
#
#   games      new games kept starting: no stretch of the run without one
#              longer than SOAK_MAX_GAP seconds (default 120), and no game
#              that had ended (a capture or a win) waited longer than
#              SOAK_MAX_STOP seconds (default 35) for the next one
#   rows       log.txt holds one header and one well-formed row per capture
#              ("player caught" lines), and no write to it failed
#   pictures   one screenshot per new game, game00000.png, ..., each a PNG
#   memory     from the first sample after the warm-up (SOAK_WARMUP
#              seconds, default a third of the run, at most 120) to the
#              largest later one, the resident size grows by at most
#              SOAK_RSS_GROWTH_KB (default 16384) plus SOAK_RSS_PER_CAPTURE_KB
#              (default 2) for every capture after the warm-up: each capture
#              adds a scenario record (225 counts, about 1 kB) that is kept
#              for the whole run
#   exit       the program closes with exit code 0 within SOAK_EXIT_LIMIT
#              seconds (default 20) of the signal, every runner joined, no
#              sanitizer report in its output
#
# A sanitizer build runs the same way (CHASE_BIN pointing at it); unless
# TSAN_OPTIONS is set, ThreadSanitizer gets the project's suppressions and
# goes on after a report, so that the output holds every one.
#
# Prints a summary and exits 1 when a check fails. The working directory is
# removed after a passing run and kept after a failing one (or always with
# SOAK_KEEP=1, or when it is given as SOAK_DIR).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
duration=${1:-}
if ! [[ $duration =~ ^[0-9]+$ ]] || [ "$duration" -lt 1 ]; then
    echo "usage: $0 SECONDS" >&2
    exit 2
fi

bin=${CHASE_BIN:-$root/build/src/Game/chase}
document=${SOAK_DOCUMENT:-$root/test.osbt.xml}
max_gap=${SOAK_MAX_GAP:-120}
max_stop=${SOAK_MAX_STOP:-35}
growth_fixed=${SOAK_RSS_GROWTH_KB:-16384}
growth_per_capture=${SOAK_RSS_PER_CAPTURE_KB:-2}
exit_limit=${SOAK_EXIT_LIMIT:-20}
sample_every=${SOAK_SAMPLE:-5}
warmup=${SOAK_WARMUP:-$(( duration / 3 < 120 ? duration / 3 : 120 ))}

case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
    echo "soak: no program at $bin (build it, or set CHASE_BIN)" >&2
    exit 2
fi
if [ ! -r "$document" ]; then
    echo "soak: no document at $document" >&2
    exit 2
fi

export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tests/tsan.supp:halt_on_error=0:second_deadlock_stack=1}

if [ -n "${SOAK_DIR:-}" ]; then
    work=$SOAK_DIR
    mkdir -p "$work"
    keep=1
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/soak.XXXXXX")
    keep=${SOAK_KEEP:-0}
fi
cp "$document" "$work/test.osbt.xml"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

started=$(now)
(
    cd "$work" &&
    QT_QPA_PLATFORM=offscreen \
    QT_MESSAGE_PATTERN='%{time process} %{message}' \
    QT_LOGGING_RULES='chase.debug=true;bough.debug=true' \
    exec "$bin"
) >"$work/debug.txt" 2>&1 &
pid=$!
echo "soak: playing for $duration s in $work (program $bin, pid $pid)"

: >"$work/rss.txt"
sample() {
    local rss
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$rss" ] || return 1
    echo "$(elapsed "$started") $rss" >>"$work/rss.txt"
}

# The first sample once the program is up, not while it is being loaded.
sleep "$(( duration < 2 ? 0 : 1 ))"
ended_early=0
deadline=$(awk -v a="$started" -v d="$duration" 'BEGIN { printf "%.3f", a + d }')
while :; do
    if ! kill -0 "$pid" 2>/dev/null; then
        ended_early=1
        break
    fi
    sample
    left=$(awk -v d="$deadline" -v n="$(now)" 'BEGIN { printf "%.3f", d - n }')
    awk -v l="$left" 'BEGIN { exit !(l <= 0) }' && break
    sleep "$(awk -v l="$left" -v s="$sample_every" 'BEGIN { print (l < s ? l : s) }')"
done

failures=()
fail() { failures+=("$1"); }

# The moment the program was asked to close, on its own clock (the debug
# lines' stamps count from its start; the two clocks differ by the time it
# took to start, which only makes the last gap look a little longer).
close_at=$(elapsed "$started")
exit_code=
exit_seconds=
if [ "$ended_early" -eq 1 ]; then
    wait "$pid"
    exit_code=$?
    fail "the program ended by itself after about $close_at s (exit code $exit_code)"
else
    kill -TERM "$pid"
    asked=$(now)
    while kill -0 "$pid" 2>/dev/null; do
        if awk -v a="$asked" -v n="$(now)" -v l="$exit_limit" 'BEGIN { exit !(n - a > l) }'; then
            fail "the program did not close within $exit_limit s of SIGTERM; killed"
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 0.1
    done
    wait "$pid"
    exit_code=$?
    exit_seconds=$(elapsed "$asked")
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after SIGTERM"
fi

debug=$work/debug.txt
if grep -q "did not end within" "$debug"; then
    fail "a runner thread was left running at close: $(grep -m1 "did not end within" "$debug")"
fi
reports='WARNING: ThreadSanitizer|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|QThread: Destroyed while thread'
report_count=$(grep -cE "$reports" "$debug")
if [ "$report_count" -gt 0 ]; then
    fail "the output holds $report_count sanitizer or thread reports, the first: $(grep -m1 -E "$reports" "$debug")"
fi

# Games: every "new game N" line is one game ended and the next begun.
games=$(grep -cE '^ *[0-9.]+ new game [0-9]+$' "$debug")
captures=$(grep -cE '^ *[0-9.]+ player caught$' "$debug")
wins=$(grep -cE '^ *[0-9.]+ player won$' "$debug")
read -r longest_gap gap_end longest_stop stop_end < <(
    awk -v closed="$close_at" '
        function gap(t) { if (t - last > longest) { longest = t - last; longest_at = t } last = t }
        function stopped(t) { if (ending >= 0 && t - ending > stop) { stop = t - ending; stop_at = t } ending = -1 }
        BEGIN { last = 0; longest = 0; longest_at = 0; ending = -1; stop = 0; stop_at = 0 }
        $2 == "new" && $3 == "game" { stopped($1); gap($1) }
        $2 == "player" && ($3 == "caught" || $3 == "won") && ending < 0 { ending = $1 }
        END { stopped(closed); gap(closed); printf "%.1f %.1f %.1f %.1f\n", longest, longest_at, stop, stop_at }
    ' "$debug")
if awk -v g="$longest_gap" -v m="$max_gap" 'BEGIN { exit !(g > m) }'; then
    fail "no new game for $longest_gap s (up to $gap_end s into the run; bound $max_gap s)"
fi
if awk -v g="$longest_stop" -v m="$max_stop" 'BEGIN { exit !(g > m) }'; then
    fail "an ended game waited $longest_stop s for the next one (until $stop_end s into the run; bound $max_stop s)"
fi
[ "$games" -gt 0 ] || fail "no game ended in the whole run"
numbers_in_order=$(grep -oE '^ *[0-9.]+ new game [0-9]+$' "$debug" | awk '{ if ($4 != NR) bad = 1 } END { print bad ? "no" : "yes" }')
[ "$numbers_in_order" = yes ] || fail "the new-game lines do not count 1, 2, 3, ..."

# Rows: the run's own log, one header and a row per capture.
log=$work/log.txt
header=';Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;'
headers=0
rows=0
bad_rows=0
if [ -f "$log" ]; then
    headers=$(grep -cxF "$header" "$log")
    rows=$(grep -vcxF "$header" "$log")
    bad_rows=$(grep -vxF "$header" "$log" | awk -F';' '
        { n = split($1, counts, ":") }
        NF != 9 || n != 225 || $1 !~ /^[0-9]+(:[0-9]+)*$/ || $2 !~ /^[0-9]+$/ { bad++ }
        END { print bad + 0 }')
fi
[ "$headers" -eq 1 ] || fail "log.txt holds $headers header lines, not 1"
[ "$rows" -eq "$captures" ] || fail "log.txt holds $rows rows for $captures captures"
[ "$bad_rows" -eq 0 ] || fail "$bad_rows rows of log.txt are not 9 fields with 225 counts"
write_failures=$(grep -c "Could not write to" "$debug")
[ "$write_failures" -eq 0 ] || fail "$write_failures log rows could not be written"

# Screenshots: game00000.png for the first game ended, and so on.
pictures=$(find "$work" -maxdepth 1 -name 'game*.png' | wc -l)
[ "$pictures" -eq "$games" ] || fail "$pictures screenshots for $games new games"
missing=0
for ((i = 0; i < games; ++i)); do
    name=$(printf '%s/game%05d.png' "$work" "$i")
    if [ "$(head -c 4 "$name" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != 89504e47 ]; then
        missing=$((missing + 1))
        [ "$missing" -eq 1 ] && fail "screenshot $(basename "$name") is missing or not a PNG"
    fi
done
shot_failures=$(grep -c "Could not save screenshot" "$debug")
[ "$shot_failures" -eq 0 ] || fail "$shot_failures screenshots could not be saved"

# Memory: from the first sample after the warm-up to the largest later one.
read -r rss_first rss_base base_at rss_peak rss_last samples < <(
    awk -v w="$warmup" '
        NR == 1 { first = $2 }
        { last = $2 }
        $1 >= w && base == "" { base = $2; at = $1 }
        base != "" && $2 > peak { peak = $2 }
        END { printf "%d %d %.1f %d %d %d\n", first, base, at, peak, last, NR }
    ' "$work/rss.txt")
growth=$((rss_peak - rss_base))
late_captures=$(awk -v w="$base_at" '$2 == "player" && $3 == "caught" && $1 >= w { n++ } END { print n + 0 }' "$debug")
growth_limit=$((growth_fixed + growth_per_capture * late_captures))
if [ "$samples" -eq 0 ] || [ "$rss_base" -eq 0 ]; then
    fail "no memory sample after the warm-up of $warmup s"
elif [ "$growth" -gt "$growth_limit" ]; then
    fail "resident memory grew by $growth kB after the warm-up (bound $growth_limit kB: $growth_fixed kB + $growth_per_capture kB x $late_captures captures)"
fi

echo "soak summary ($duration s, document $document)"
echo "  games ended:     $games (captures $captures, wins $wins)"
echo "  log rows:        $rows (header lines $headers)"
echo "  screenshots:     $pictures"
echo "  longest gap:     $longest_gap s between new games (bound $max_gap s); longest wait after a game ended $longest_stop s (bound $max_stop s)"
echo "  resident memory: start $rss_first kB, after warm-up ($base_at s) $rss_base kB, peak $rss_peak kB, end $rss_last kB; growth $growth kB (bound $growth_fixed kB + $growth_per_capture kB x $late_captures captures = $growth_limit kB; $samples samples)"
echo "  exit:            code $exit_code${exit_seconds:+ after $exit_seconds s}"
echo "  debug lines:     $(wc -l <"$debug") (sanitizer or thread reports: $report_count)"

if [ "${#failures[@]}" -gt 0 ]; then
    for f in "${failures[@]}"; do
        echo "soak FAILED: $f"
    done
    echo "soak: the working directory is kept: $work"
    exit 1
fi
echo "soak passed"
if [ "$keep" = 1 ]; then
    echo "soak: the working directory is kept: $work"
else
    rm -rf "$work"
fi
exit 0
