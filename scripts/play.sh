#!/usr/bin/env bash
# Builds what is missing and starts the client in this terminal against a
# practice server on this machine. When nothing listens on 127.0.0.1:4242 yet,
# it starts poker-server there with three bots and a data directory of its own
# (accounts stay from one game to the next) and stops it when the client ends.
# Arguments go to the client, e.g. scripts/play.sh -name maria
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# A build of its own, made for playing rather than debugging: optimised, without debug
# information or tests, each library compiled in a few batches of files.
build=build/play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DPOKER_UNITY=ON -DPOKER_BUILD_TESTS=OFF -DPOKER_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" poker poker-server

host=127.0.0.1
port=4242
data="${POKER_PLAY_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/poker-server/play}"
listening() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

if ! listening; then
  mkdir -p "$data"
  "$build"/src/server/poker-server -listen "$host:$port" -data "$data" -bots 3 \
    >"$data/server.out" 2>"$data/server.log" &
  server=$!
  trap 'kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 1 150); do
    listening && break
    if ! kill -0 "$server" 2>/dev/null; then
      echo "poker-server ist nicht gestartet:" >&2
      cat "$data/server.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  listening || { echo "poker-server lauscht nicht an $host:$port" >&2; exit 1; }
fi

# Our development certificate is trusted only where the server on the port presents it;
# any other server is checked against the system's trust store as usual.
ours() {
  [[ -f "$data/cert.pem" ]] &&
    timeout 5 openssl s_client -connect "$host:$port" -CAfile "$data/cert.pem" -verify_ip "$host" \
      -verify_return_error -brief </dev/null >/dev/null 2>&1
}
if ours; then
  export SSL_CERT_FILE="$data/cert.pem"
fi
"$build"/src/app/poker -addr "$host:$port" "$@"
