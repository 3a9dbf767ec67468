#!/bin/sh
# Writes the engine's deterministic outputs for a fixed workload into OUTDIR, so that a change
# meant to leave the search as it is can be checked byte for byte: run it on the build before
# and after the change and compare the two folders with `diff -r`.
#
#   tools/engine_outputs/write.sh build/release/tools/quendo-cli OUTDIR
#
# The workload: the signature (`bench`), `engine search --deterministic` at levels 4-7 on the
# test records and at levels 5-6 on 19 positions from sparring games, `engine select --trace`
# at levels 4 and 6, and a level-7 `engine think --deterministic` on the 19 positions (about
# three minutes on one core).
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 QUENDO_CLI OUTDIR" >&2
    exit 2
fi
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
records=$here/../../tests/data/record
mkdir -p "$out"
"$bin" bench | grep -v '^extraction nodes' > "$out/bench.txt"
for f in game.kif game.csa handicap.kif nyugyoku.kif silvers.kif; do
    for l in 4 5 6 7; do
        "$bin" engine search --file "$records/$f" --level $l --deterministic > "$out/search-$f-$l.txt" 2>&1
    done
    for l in 4 6; do
        "$bin" engine select --file "$records/$f" --level $l --trace > "$out/select-$f-$l.txt" 2>&1
    done
done
for p in "$here"/positions/g*.csa; do
    b=$(basename "$p" .csa)
    for l in 5 6; do
        "$bin" engine search --file "$p" --level $l --deterministic > "$out/search-$b-$l.txt" 2>&1
    done
    "$bin" engine think --file "$p" --level 7 --seconds 60 --deterministic > "$out/think-$b.txt" 2>&1
done
