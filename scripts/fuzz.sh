#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 20) from its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DPOKER_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DPOKER_BUILD_TESTS=OFF -DPOKER_BUILD_BENCH=OFF >/dev/null
ninja -C "$dir"
# One fuzzer uses one core: as many run at once as there are cores. Each one's
# summary is printed when it ends; a finding fails the script.
fuzz_one() {
  local target=$1 name corpus log status=0
  name=$(basename "$target")
  corpus=$dir/corpus/$name
  log=$dir/$name.log
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  printf 'fuzzed %s for %ss (exit %d)\n%s\n' "$name" "$seconds" "$status" "$(tail -n 12 "$log")"
  return "$status"
}
export -f fuzz_one
export dir seconds
shopt -s nullglob
targets=("$dir"/fuzz/*_fuzz)
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {}
