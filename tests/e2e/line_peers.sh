#!/usr/bin/env bash
# Lines whose far end misbehaves, with the real binary: a telnet host that
# floods option requests and never reads: memory stays small, ESC opens the
# menu at once, the program quits within two seconds. A FIFO in place of
# QXMODEM.DIR does not hold the start. (A TCP host that never reads while
# the program sends: tests/lines/back_pressure_test.cpp.)
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
home="$E2E_TMP/home"
mkdir -p "$home"

# The peer: a listener with a small receive buffer that greets and then
# floods IAC DO 42; it never reads.
cat > "$E2E_TMP/peer.py" <<'PY'
import socket, sys, time
mode, port_file = sys.argv[1], sys.argv[2]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.bind(("127.0.0.1", 0))
s.listen(1)
with open(port_file + ".new", "w") as f:
    f.write(str(s.getsockname()[1]))
import os
os.rename(port_file + ".new", port_file)
c, _ = s.accept()
c.sendall(b"peer-ready\r\n")
if mode == "flood":
    c.setblocking(False)
    req = b"\xff\xfd\x2a" * 4096
    while True:
        try:
            c.send(req)
        except BlockingIOError:
            time.sleep(0.001)
        except OSError:
            break
else:
    time.sleep(3600)
PY

peer_pid=""
stop_peer() { [ -n "$peer_pid" ] && { kill "$peer_pid" 2>/dev/null || true; }; wait "$peer_pid" 2>/dev/null || true; peer_pid=""; }
trap 'stop_peer; e2e_cleanup' EXIT

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
# Still running: there and not a zombie (the pane's shell reaps it when it gets to it).
running() { local st; st=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${st#Z}" = "$st" ]; }

# run_peer NAME MODE LINE-PREFIX: starts the peer and the program on it,
# lets the trouble build up (the caller's FILL), then checks memory, ESC
# and quitting.
run_peer() {
  local name=$1 mode=$2 prefix=$3 fill=$4
  rm -f "$E2E_TMP/port"
  python3 "$E2E_TMP/peer.py" "$mode" "$E2E_TMP/port" & peer_pid=$!
  e2e_until 5 test -s "$E2E_TMP/port" || { e2e_check "$name: peer listening" yes no; stop_peer; return; }
  e2e_start "cd $home && QXHOME=$home $tarnwick -p$prefix:127.0.0.1:$(cat "$E2E_TMP/port")"
  e2e_wait_for "peer-ready" || { e2e_check "$name: connected" yes "$(e2e_pane | head -3)"; stop_peer; e2e_stop_server; return; }
  local pid
  pid=$(pgrep -P "$(e2e_pid)" -x tarnwick || e2e_pid)
  $fill
  local rss
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  [ "$rss" -lt 65536 ] || e2e_check "$name: memory below 64 MB" "< 65536 kB" "$rss kB"
  local t0
  t0=$(date +%s%N)
  # The goals are 100 ms and 2 s; a program held up by the peer would never
  # get there, so the bounds here only tell that apart and leave room for
  # tmux on a loaded machine (its send-keys and capture alone take tens of
  # ms); the figures are printed, the benchmarks measure them.
  e2e_keys Escape
  e2e_wait_for "[ESC]:" 5 || e2e_check "$name: menu on ESC within 5 s" shown "$(e2e_pane | tail -5)"
  local ms
  ms=$(ms_since "$t0")
  local menu_ms=$ms
  t0=$(date +%s%N)
  e2e_keys C-q  # the menu's quit without the question
  e2e_until 10 e2e_not running "$pid" || true
  ms=$(ms_since "$t0")
  if running "$pid"; then e2e_check "$name: quits within 10 s" quit "still running"; kill -9 "$pid"; fi
  echo "$name: rss ${rss} kB, menu ${menu_ms} ms after ESC, quit ${ms} ms"
  stop_peer
  e2e_stop_server
}

# The flood runs for a while; the program answers what its queue takes and
# holds the host for the rest.
fill_flood() { sleep 3; }
run_peer flood flood telnet fill_flood

# A FIFO in place of the modem directory: the start is not held.
mkfifo "$home/QXMODEM.DIR"
rm -f "$home"/TARNWICK.*  # a first start: the flood run's kept screen would cover the message
e2e_start "cd $home && QXHOME=$home $tarnwick"
e2e_wait_for "not a regular file" 3 || e2e_check "FIFO directory: start goes on" "message" "$(e2e_pane | head -5)"
rm -f "$home/QXMODEM.DIR"
e2e_finish
