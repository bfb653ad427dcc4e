#!/usr/bin/env bash
# Builds the client and starts it in this terminal. Arguments are passed on,
# e.g. scripts/play.sh -addr host:4242 -name maria
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release poker
exec build/release/src/app/poker "$@"
