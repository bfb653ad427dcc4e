#!/usr/bin/env bash
# The history's figures, measured on a database of the size a long-running
# server leaves behind:
#   - bytes of poker.db a hand, from hands the bots play at full speed for
#     SAMPLE_SECONDS (default 60);
#   - from start to listening, with that history grown to HISTORY_MB (default
#     1024) by copying the sampled hands under new numbers: the median and the
#     slowest of RUNS (default 5) starts, and one start with -check-db;
#   - `-history 5` on it, median and slowest of RUNS;
#   - cutting it down to the default -keep-hands in the background: how long
#     it takes, and how long a write transaction from another connection
#     (every 20 ms, as the table's writes are) waits meanwhile, against the
#     same writer while nothing is cut.
# The first argument names the poker-server to measure (default the release
# build's), so that an older build can be measured the same way; the figures
# it cannot give (no -keep-hands) are left out. The database lives in a
# temporary directory under TMPDIR, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build/release/src/server/poker-server}
sample_seconds=${SAMPLE_SECONDS:-60}
history_mb=${HISTORY_MB:-1024}
runs=${RUNS:-5}

[[ -n ${1:-} ]] || ninja -C build/release poker-server >/dev/null
command -v sqlite3 >/dev/null || scripts/deps.sh
server=$(realpath "$server")
work=$(mktemp -d "${TMPDIR:-/tmp}/history-figures.XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/data
db=$data/poker.db
keep=() check=()
if "$server" -h | grep -q -- -keep-hands; then keep=(-keep-hands 0); fi
if "$server" -h | grep -q -- -check-db; then check=(-check-db); fi

echo "== sample: bots at full speed for ${sample_seconds}s ($server)"
timeout -s TERM "$sample_seconds" "$server" -data "$data" -listen 127.0.0.1:0 -bots 5 \
  -bot-delay 0 -pause 0 "${keep[@]}" >"$work/sample.log" 2>&1 || true
per_hand=$(sqlite3 "$db" "SELECT (SELECT SUM(pgsize) FROM dbstat WHERE name = 'hands') * 1.0 /
  COUNT(*) FROM hands")
sqlite3 "$db" "SELECT printf('%d hands, %.0f bytes of the file a hand (record or text %.0f bytes)',
  COUNT(*), $per_hand, AVG(LENGTH(text) + COALESCE(LENGTH(record), 0))) FROM hands" 2>/dev/null ||
  sqlite3 "$db" "SELECT printf('%d hands, %.0f bytes of the file a hand (text %.0f bytes)',
    COUNT(*), $per_hand, AVG(LENGTH(text))) FROM hands"

echo "== growing the history to ${history_mb} MB"
target=$((history_mb * 1024 * 1024))
# Each round copies the hands (or as many as are still missing) under the
# next numbers; without a journal, as nothing else uses the file meanwhile.
while :; do
  size=$(stat -c %s "$db")
  ((size < target)) || break
  sqlite3 "$db" "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;
    CREATE TEMP TABLE copy AS SELECT * FROM hands ORDER BY hand LIMIT
      (SELECT MIN(COUNT(*), CAST(($target - $size) / $per_hand AS INTEGER) + 1) FROM hands);
    UPDATE copy SET hand = hand + (SELECT MAX(hand) FROM hands);
    INSERT INTO hands SELECT * FROM copy; COMMIT;" >/dev/null
done
sqlite3 "$db" "PRAGMA journal_mode=WAL" >/dev/null
sqlite3 "$db" "SELECT printf('%d hands, %.0f MB, %.0f bytes of the file a hand', COUNT(*),
  $(stat -c %s "$db") / 1048576.0, $(stat -c %s "$db") * 1.0 / COUNT(*)) FROM hands"

# A data directory with the same certificate and no history, for comparison.
mkdir "$work/empty"
cp "$data"/*.pem "$work/empty/"

python3 - "$server" "$data" "$work/empty" "$runs" "${check[*]}" "${keep[@]}" <<'EOF'
import os, signal, sqlite3, statistics, subprocess, sys, threading, time

server, data, empty, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
check, keep = sys.argv[5].split(), sys.argv[6:]

tick = os.sysconf("SC_CLK_TCK")

def start(extra, where=data):
    """Seconds from start to "lauscht an", and the processor time the server
    had taken by then (in ticks of 10 ms); the server is stopped again."""
    t = time.monotonic()
    p = subprocess.Popen([server, "-data", where, "-listen", "127.0.0.1:0"] + extra,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    took = cpu = None
    for line in p.stdout:
        if "lauscht an" in line:
            took = time.monotonic() - t
            with open(f"/proc/{p.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu = (int(fields[11]) + int(fields[12])) / tick
            break
    p.send_signal(signal.SIGTERM)
    p.wait()
    return took, cpu

def run(args):
    """Seconds the program took from start to end, and its processor time."""
    t = time.monotonic()
    p = subprocess.Popen([server] + args, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, args
    return time.monotonic() - t, usage.ru_utime + usage.ru_stime

def show(what, samples):
    wall = [s[0] * 1000 for s in samples]
    cpu = [s[1] * 1000 for s in samples]
    print(f"{what}: median {statistics.median(wall):.0f} ms, slowest {max(wall):.0f} ms; "
          f"processor time median {statistics.median(cpu):.0f} ms ({len(wall)} runs)")

# What starting any program costs on this machine right now, for comparison.
show("poker-server -h (a bare start)", [run(["-h"]) for _ in range(runs)])
print("== start-up")
show("start to listening", [start(keep) for _ in range(runs)])
show("start to listening without a history", [start(keep, empty) for _ in range(runs)])
if check:
    show("start to listening with -check-db", [start(keep + check)])

print("== -history 5")
show("-history 5", [run(["-data", data, "-history", "5"]) for _ in range(runs)])

if not keep:
    sys.exit(0)

print("== cutting the history down to the default -keep-hands in the background")
db = os.path.join(data, "poker.db")
probe = sqlite3.connect(db, timeout=30, isolation_level=None, check_same_thread=False)
probe.execute("PRAGMA synchronous=NORMAL")  # as the server writes
probe.execute("CREATE TABLE IF NOT EXISTS probe(x INTEGER)")

def writes(stop):
    """Latencies of write transactions every 20 ms until stop is set."""
    waits = []
    while not stop.is_set():
        t = time.monotonic()
        probe.execute("BEGIN IMMEDIATE")
        probe.execute("INSERT INTO probe VALUES(1)")
        probe.execute("COMMIT")
        waits.append(time.monotonic() - t)
        time.sleep(0.02)
    return waits

def summary(what, waits):
    ms = sorted(w * 1000 for w in waits)
    print(f"{what}: {len(ms)} writes, median {statistics.median(ms):.2f} ms, "
          f"p99 {ms[int(len(ms) * 0.99)]:.2f} ms, slowest {ms[-1]:.2f} ms")

# The same writer for as long while nothing is cut, for comparison.
before = probe.execute("SELECT COUNT(*) FROM hands").fetchone()[0]
p = subprocess.Popen([server, "-data", data, "-listen", "127.0.0.1:0"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
stop = threading.Event()
result = {}
writer = threading.Thread(target=lambda: result.setdefault("w", writes(stop)))
t = time.monotonic()
writer.start()
for line in p.stderr:
    if "Verlauf gekürzt" in line:
        break
took = time.monotonic() - t
stop.set()
writer.join()
p.send_signal(signal.SIGTERM)
p.wait()
left = probe.execute("SELECT COUNT(*) FROM hands").fetchone()[0]
print(f"{before - left} hands deleted in {took:.0f} s ({(before - left) / took:.0f} a second), "
      f"{left} left")
summary("a write while cutting", result["w"])
stop = threading.Event()
timer = threading.Timer(min(took, 60), stop.set)
timer.start()
summary("a write while nothing is cut", writes(stop))
EOF
