#!/usr/bin/env bash
# Plays whole games of the computer against a scripted person through the game flow
# (quendo-cli engine soak-game), with pondering on: every level 0 to 7, the computer as
# sente and as gote, the even game and two handicaps (角落ち and 二枚落ち), round after round
# with a new seed each round until the time is up. Meant for the sanitizer build.
#
#   tools/soak/game_soak.sh [--build DIR] [--out DIR] [--minutes N] [--seconds S]
#                           [--jobs J] [--max-moves M] [--rounds R]
#
# Writes under the output folder: kif/ (one record per game), logs/ (each game's stderr,
# where the sanitizers report), games.txt (one summary line per game), and prints a summary
# line at the end. The exit status is 1 when any game had a sanitizer report, an illegal
# move, a refused input or a crash.
set -u

build=build/test
out=""
minutes=30
seconds=1
jobs=1
max_moves=300
rounds=1000000

while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --minutes) minutes=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --max-moves) max_moves=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
        *) echo "game_soak.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

cli=$build/tools/quendo-cli
[ -x "$cli" ] || cli=$(find "$build" -name quendo-cli -type f -perm -u+x | head -1)
if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "game_soak.sh: no quendo-cli under $build" >&2
    exit 2
fi
[ -n "$out" ] || out=soak-out/$(date -u +%Y%m%d-%H%M%S)
mkdir -p "$out/kif" "$out/logs"
# A private copy: a rebuild while the soak runs does not change the program under it.
cp "$cli" "$out/quendo-cli"
cli=$out/quendo-cli
: > "$out/games.txt"

deadline=$(( $(date +%s) + minutes * 60 ))
game_timeout=$(( max_moves * seconds * 4 + 300 ))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

play_one() {
    local teai=$1 level=$2 side=$3 seed=$4
    [ "$(date +%s)" -lt "$deadline" ] || return 0
    local name
    name=$(printf 'r%03d-teai%d-L%d-%s' "$seed" "$teai" "$level" "$side")
    local line rc
    # A game that hangs is stopped and counted as a crash (exit 124).
    line=$(timeout "$game_timeout" "$cli" engine soak-game --teai "$teai" --level "$level" --computer "$side" \
        --seconds "$seconds" --max-moves "$max_moves" --seed "$seed" \
        --out "$out/kif/$name.kif" 2> "$out/logs/$name.err")
    rc=$?
    local reports
    reports=$(grep -c -E 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' \
        "$out/logs/$name.err")
    [ -n "$line" ] || line="game teai=$teai level=$level computer=$side seed=$seed result=crash"
    echo "$line exit=$rc sanitizer=$reports" >> "$out/games.txt"
}
export -f play_one
export cli out seconds max_moves deadline game_timeout

round=1
while [ "$round" -le "$rounds" ] && [ "$(date +%s)" -lt "$deadline" ]; do
    for teai in 0 2 5; do
        for level in 0 1 2 3 4 5 6 7; do
            for side in sente gote; do
                echo "$teai $level $side $round"
            done
        done
    done | xargs -P "$jobs" -L 1 bash -c 'play_one "$@"' _
    round=$((round + 1))
done

# One summary line over all games.
awk '
function field(name,   i, kv) {
    for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
    return 0
}
{
    games++
    plies += field("plies"); pondered += field("pondered"); hits += field("hits")
    predictions += field("predictions"); person += field("person_moves")
    thinks += field("thinks"); thinks_over += field("thinks_over_limit")
    t = field("longest_think_ms") + 0; if (t > longest_think) longest_think = t
    misses += field("misses"); hits_searching += field("hits_searching")
    illegal += field("illegal"); over += field("over_limit"); refused += field("refused")
    sanitizer += field("sanitizer")
    if (field("exit") != 0 || field("result") == "crash") crashed++
    w = field("longest_wait_ms") + 0; if (w > longest) longest = w
    results[field("result")]++
}
END {
    r = ""; for (k in results) r = r (r == "" ? "" : ",") k ":" results[k]
    printf "soak: games=%d plies=%d person_moves=%d predictions=%d pondered=%d hits=%d " \
           "hits_searching=%d misses=%d sanitizer_reports=%d illegal=%d over_limit=%d " \
           "longest_wait_ms=%d thinks=%d thinks_over_limit=%d longest_think_ms=%d " \
           "refused=%d crashed=%d results=%s\n", games, plies, person, predictions, pondered,
           hits, hits_searching, misses, sanitizer, illegal, over, longest, thinks, thinks_over,
           longest_think, refused, crashed, r
    exit (sanitizer + illegal + refused + crashed > 0) ? 1 : 0
}' "$out/games.txt" | tee "$out/summary.txt"
exit "${PIPESTATUS[0]}"
