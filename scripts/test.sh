#!/usr/bin/env bash
# Builds everything and runs every test:
#   0. the layout check (clang-format) and the static checks (clang-tidy over src/);
#   1. the normal build: unit, connection, end-to-end (tmux) and long tests (every seven-card
#      hand evaluated, only here: too slow under the sanitizers);
#   2. the unit and connection tests under AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the connection tests under ThreadSanitizer;
#   4. a bounded run of every libFuzzer target (clang);
#   5. the Windows client, cross-built and run under wine (scripts/test-windows.sh).
# The builds compile each library and program in batches of files (POKER_UNITY); the sanitizer
# builds compile only the tests they run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)
step() { printf '\n==== %s (at %dm%02ds)\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DPOKER_WERROR=ON "$@" >/dev/null
}

step "layout (clang-format)"
find src tests bench fuzz examples \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

step "static checks (clang-tidy over src/)"
# clang-tidy reads each source file's own command, which a batched build does not have.
configure build/tidy -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOKER_BUILD_TESTS=OFF -DPOKER_BUILD_BENCH=OFF
ninja -C build/tidy poker_version_header >/dev/null
run-clang-tidy-14 -p build/tidy -quiet -j "$jobs" "^$PWD/src/" >build/clang-tidy.log 2>&1 || {
  grep -E 'error:|warning:' build/clang-tidy.log | sort -u
  echo "clang-tidy found the above (full output: build/clang-tidy.log)"
  exit 1
}

step "normal build"
# Line tables (-g1) are enough for a stack trace and build a third faster than full debug
# information.
configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPOKER_UNITY=ON
ninja -C build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

step "unit and connection tests under ASan+UBSan"
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DPOKER_SANITIZE=address,undefined -DPOKER_BUILD_BENCH=OFF -DPOKER_UNITY=ON
ninja -C build/asan tests-unit tests-conn
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -L 'unit|conn' --output-on-failure -j "$jobs"

step "connection tests under TSan"
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DPOKER_SANITIZE=thread -DPOKER_BUILD_BENCH=OFF -DPOKER_UNITY=ON
ninja -C build/tsan tests-conn
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan -L conn --output-on-failure -j "$jobs"

step "fuzzing"
scripts/fuzz.sh

step "the Windows client under wine"
scripts/test-windows.sh

step "all tests passed"
