#!/usr/bin/env bash
# Makes src/engine/preflop_table.inc, the bots' starting-hand table: every starting hand's
# equity against one to nine random hands from poker-sim's own deals (SAMPLES deals a hand,
# default 100,000: a few minutes on one core). The table is checked in; run this after a
# change to how it is made.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
ninja -C "$build" poker-sim
out=src/engine/preflop_table.inc
"$build/src/sim/poker-sim" -preflop-table -samples "${SAMPLES:-100000}" -seed 1 >"$out.new"
mv "$out.new" "$out"
echo "wrote $out"
