#!/usr/bin/env bash
# The Windows client, tested here under wine:
#   1. builds build/windows (poker.exe and the test programs; scripts/build-windows.sh);
#   2. runs the unit tests of the Windows build under wine;
#   3. runs the end-to-end tests of poker.exe in tmux against the real poker-server,
#      beside the client of the normal build (build/release, configured by scripts/test.sh).
# One wineserver serves the whole run, in a fresh wine prefix under build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/build-windows.sh tests >/dev/null

export WINEPREFIX=$root/build/windows/wine
export WINEDEBUG=-all
# No Mono or Gecko installers, no windows of wine's own.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true  # one left by an earlier run
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# Started with all its streams apart from the caller's: a wineserver started with
# the caller's standard input let wine's consoles take no keys from tmux.
/usr/lib/wine/wineserver -p </dev/null >"$root/build/windows/wineserver.log" 2>&1
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
/usr/lib/wine/wine64 wineboot --init >"$root/build/windows/wineboot.log" 2>&1

ctest --test-dir build/windows -L unit --output-on-failure -j "$(nproc)"

ninja -C build/release windows_client_e2e_test poker poker-server >/dev/null
POKER_WINDOWS_BUILD=$root/build/windows POKER_WINE=/usr/lib/wine/wine64 \
  ctest --test-dir build/release -L windows --output-on-failure
