#!/usr/bin/env bash
# The bots' figures, measured with poker-sim and bot_bench (release build), with a summary that
# marks each figure against its goal:
#   - what each measuring opponent (maniac, bettor, station, tag) wins against each style,
#     heads-up and at six seats (the opponent in one seat, five of the style in the others):
#     at most 0 bb/100, and the upper end of its 95 % interval at most +5;
#   - per style at a table of six (two of each style): VPIP, PFR and aggression within the
#     style's band, went to showdown 22-32 %, fold to a c-bet 35-60 %, fold to a river bet
#     with top pair or better at most 35 %, average bet size with and without top pair within
#     0.05 of the pot; the same figures against the measuring opponents, for comparison;
#   - what each style wins against the baseline `equity` (at least +10 bb/100), heads-up and
#     at six seats;
#   - the 99th percentile of one decision at ten seats (at most 20 ms of processor time).
# HANDS (default 100000) hands a run against the opponents and `equity`, STYLE_HANDS (default
# 50000) at the table of styles, SEED (default 1), JOBS (default 2) runs at a time, SAMPLES
# (default poker-sim's) Monte-Carlo samples a decision. The full run takes hours; the runs'
# output stays in OUT (default build/bot-figures), and SUMMARY_ONLY=1 prints the summary of
# the runs found there again without playing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
sim="$build/src/sim/poker-sim"
bench="$build/bench/bot_bench"
hands=${HANDS:-100000}
style_hands=${STYLE_HANDS:-50000}
seed=${SEED:-1}
jobs=${JOBS:-2}
out=${OUT:-build/bot-figures}
samples=()
[[ -n ${SAMPLES:-} ]] && samples=(-samples "$SAMPLES")
styles=(tight loose aggressive)
opponents=(maniac bettor station tag)

# name hands players: one poker-sim run, its output in $out/name.txt.
one() {
  local name=$1 n=$2 players=$3
  nice "$sim" -seed "$seed" -chaos 0 "${samples[@]}" -hands "$n" -players "$players" \
    >"$out/$name.part" 2>&1 && mv "$out/$name.part" "$out/$name.txt"
  echo "done: $name"
}

play() {
  [[ -x $sim ]] || ninja -C "$build" poker-sim
  [[ -x $bench ]] || ninja -C "$build" bot_bench
  mkdir -p "$out"
  rm -f "$out"/*.txt
  local runs=("table $style_hands tight,loose,aggressive,tight,loose,aggressive")
  for style in "${styles[@]}"; do
    runs+=("$style-equity-2 $hands $style,equity")
    runs+=("$style-equity-6 $hands $style,equity,equity,equity,equity,equity")
    for opponent in "${opponents[@]}"; do
      runs+=("$opponent-$style-2 $hands $opponent,$style")
      runs+=("$opponent-$style-6 $hands $opponent,$style,$style,$style,$style,$style")
    done
  done
  for run in "${runs[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
    # shellcheck disable=SC2086
    one $run &
  done
  wait
  nice "$bench" --benchmark_filter='BM_BotDecision/10' --benchmark_format=json >"$out/bench.json"
  for f in "$out"/*.txt; do
    echo "== $(basename "$f" .txt)"
    cat "$f"
  done
  echo
}
[[ -n ${SUMMARY_ONLY:-} ]] || play

# seat N of a run: "style bb ci vpip pfr af showdown fold_cbet fold_river_top size_top size_other"
seat() {
  awk -v want="$2" '
    $1 == "Platz" && $2 == want {
      style = $4; bb = $5; ci = $8; vpip = $10; pfr = $13; af = $16; getline; sub(",", "", $19)
      printf "%s %s %s %s %s %s %s %s %s %s %s\n", style, bb, ci, vpip, pfr, af, $2, $7, $14, $19, $21
    }' "$out/$1.txt"
}
mark() { if awk "BEGIN { exit !($1) }"; then echo ok; else echo MISSED; fi; }

echo "== summary"
for opponent in "${opponents[@]}"; do
  for style in "${styles[@]}"; do
    for seats in 2 6; do
      read -r _ bb ci _ < <(seat "$opponent-$style-$seats" 0)
      printf '%-8s against %-10s %d seats: %+8.2f ± %6.2f bb/100  %s\n' "$opponent" "$style" \
        "$seats" "$bb" "$ci" "$(mark "$bb <= 0 && $bb + $ci <= 5")"
    done
  done
done
declare -A band=([tight]="15 20 12 17 0" [loose]="30 40 10 20 0" [aggressive]="22 28 18 25 2.5")
for style in "${styles[@]}"; do
  read -r vlo vhi plo phi alo <<<"${band[$style]}"
  # The style's two seats at the table of styles, averaged.
  read -r vpip pfr af wtsd fcb frt st so < <(
    for s in 0 1 2 3 4 5; do seat table "$s"; done | awk -v want="$style" '
      $1 == want { n++; for (i = 4; i <= 11; i++) { v = ($i == "∞") ? 1000 : $i; sum[i] += v } }
      END { for (i = 4; i <= 11; i++) printf "%.2f ", sum[i] / n; print "" }')
  echo "$style at the table of styles (its two seats):"
  printf '  VPIP %s (%s-%s)  PFR %s (%s-%s)  AF %s (>= %s)  %s\n' "$vpip" "$vlo" "$vhi" "$pfr" \
    "$plo" "$phi" "$af" "$alo" \
    "$(mark "$vpip >= $vlo && $vpip <= $vhi && $pfr >= $plo && $pfr <= $phi && $af >= $alo")"
  printf '  went to showdown %s %% (22-32)  %s\n' "$wtsd" "$(mark "$wtsd >= 22 && $wtsd <= 32")"
  printf '  fold to c-bet %s %% (35-60)  %s\n' "$fcb" "$(mark "$fcb >= 35 && $fcb <= 60")"
  printf '  fold to river bet with top pair+ %s %% (<= 35)  %s\n' "$frt" "$(mark "$frt <= 35")"
  printf '  bet size with top pair+ %s, without %s (within 0.05)  %s\n' "$st" "$so" \
    "$(mark "($st - $so) <= 0.05 && ($so - $st) <= 0.05")"
  # The same figures against each measuring opponent: the first of the style's seats.
  for opponent in "${opponents[@]}"; do
    for seats in 2 6; do
      read -r _ _ _ _ _ _ wtsd fcb frt st so < <(seat "$opponent-$style-$seats" 1)
      printf '  against %-8s %d seats: showdown %5s %%  fold to c-bet %5s %%  river fold top pair+ %5s %%  sizes %s / %s\n' \
        "$opponent" "$seats" "$wtsd" "$fcb" "$frt" "$st" "$so"
    done
  done
  for seats in 2 6; do
    read -r _ bb ci _ < <(seat "$style-equity-$seats" 0)
    printf '  against equity, %d seats: %+8.2f ± %6.2f bb/100 (>= +10)  %s\n' "$seats" "$bb" "$ci" \
      "$(mark "$bb >= 10")"
  done
done
p99=$(grep -o '"p99_ms": [0-9.e+-]*' "$out/bench.json" | head -1 | awk '{ printf "%.2f", $2 }')
printf 'decision p99 at ten seats: %s ms (<= 20)  %s\n' "$p99" "$(mark "${p99:-99} <= 20")"
