#!/usr/bin/env bash
# The bots' figures, measured with poker-sim (release build): each style's VPIP, PFR and
# aggression at a table of six, and what each wins against the baseline `equity`, against
# `caller` and against `random`, heads-up and six-handed (one seat of the style against five
# of the opponent; the button moves every hand, so every seat plays every position).
# HANDS (default 100000) hands a run against `equity`, OTHER_HANDS (default 20000) against
# the test opponents, SEED (default 1). Prints poker-sim's result lines.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
sim="$build/src/sim/poker-sim"
hands=${HANDS:-100000}
other_hands=${OTHER_HANDS:-20000}
seed=${SEED:-1}
run() {
  echo "== $*"
  nice "$sim" -seed "$seed" -chaos 0 "$@"
}
run -hands 20000 -players tight,loose,aggressive,tight,loose,aggressive
for style in tight loose aggressive; do
  run -hands 20000 -players "$style,$style,$style,$style,$style,$style"
  for other in equity caller random; do
    n=$other_hands
    [[ $other == equity ]] && n=$hands
    run -hands "$n" -players "$style,$other"
    run -hands "$n" -players "$style,$other,$other,$other,$other,$other"
  done
done
