#!/usr/bin/env bash
# Key-to-line latency of the real program: the time from the read that gives
# Tarnwick a typed key (the input decoder sees it) to the write that puts the
# key on the line, taken from strace timestamps of both system calls (strace
# slows every call down, so the figure is an upper bound). The host is a
# program on exec: that echoes in raw mode; keys come one at a time through
# tmux. Usage: bench/key_to_line.sh [build-dir] [keys]
. "$(dirname "$0")/bench_lib.sh"
bench_init k2l "${1:-build}"
n=${2:-40}
cat > "$tmp/echo.py" <<'PY'
import os, tty
tty.setraw(0)
os.write(1, b"raw>\r\n")
while True:
    b = os.read(0, 64)
    if not b:
        break
    os.write(1, b)
PY
mkdir -p "$tmp/home"
tm -u new-session -d -x 80 -y 25 -s k "cd $tmp/home && QXHOME=$tmp/home $build/tarnwick '-pexec:python3 $tmp/echo.py'"
for _ in $(seq 100); do tm capture-pane -p -t k | grep -q 'raw>' && break; sleep 0.05; done
pid=$(tm display -p -t k '#{pane_pid}')
line_fd=
for f in /proc/"$pid"/fd/*; do
  [ "$(readlink "$f")" = /dev/ptmx ] && { line_fd=$(basename "$f"); break; }
done
strace -ttt -e trace=read,write -p "$pid" -o "$tmp/trace" 2>/dev/null &
strace_pid=$!
sleep 0.5
keys=abcdefghijklmnopqrstuvwxyz
for i in $(seq 0 $((n - 1))); do
  tm send-keys -t k "${keys:$((i % 26)):1}"
  sleep 0.03
done
sleep 0.3
kill "$strace_pid"
wait "$strace_pid" 2>/dev/null || true
python3 - "$tmp/trace" "$line_fd" <<'PY'
import re, statistics, sys
path, fd = sys.argv[1], sys.argv[2]
pending = {}
deltas = []
for line in open(path):
    m = re.match(r'(\d+\.\d+) (read|write)\((\d+), "(.)"', line)
    if not m:
        continue
    t, call, f, ch = float(m[1]), m[2], m[3], m[4]
    if call == "read" and f == "0":
        pending[ch] = t
    elif call == "write" and f == fd and ch in pending:
        deltas.append((t - pending.pop(ch)) * 1e6)
if not deltas:
    sys.exit("no key was seen going from the terminal to the line")
deltas.sort()
print(f"key to line (under strace): median {statistics.median(deltas):.0f} us, "
      f"worst {deltas[-1]:.0f} us over {len(deltas)} keys")
PY
