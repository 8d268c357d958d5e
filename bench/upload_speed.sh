#!/usr/bin/env bash
# Text upload speed over a pseudo-terminal: a file of N lines of 60 bytes
# sent to a host behind a socat pty pair, in interleaved rounds, medians.
#   count: the host counts the line ends it reads (from its first byte to the
#          last line end). Tarnwick's sendtext with waitchar empty and no
#          pause, against picocom's send command with ascii-xfr (no delays).
#   echo:  the host echoes each line with CR LF once its CR came. Tarnwick's
#          sendtext with the default waitchar (LF), against a script that
#          writes a line and waits for the LF of its echo.
# Also, in count mode, Tarnwick's system calls per byte sent during an
# upload, counted by strace over a few seconds of it (strace slows the
# program; the count per byte is what is asked).
# Usage: bench/upload_speed.sh [build-dir] [runs] [lines] [count|echo]
# TW_WRAP: a command put in front of Tarnwick (perf record ...).
. "$(dirname "$0")/bench_lib.sh"
bench_init upspeed "${1:-build}"
runs=${2:-3}
lines=${3:-5000}
mode=${4:-count}

# 60-byte lines of text, LF ends (ascii-xfr makes them CR LF, Tarnwick sends txterm's CR).
python3 - "$tmp/up.txt" "$lines" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    for i in range(n):
        f.write(f"{i:06d} the quick brown fox jumps over the lazy dog.\n")
PY

# The hosts: raw pty; the figure goes to a file once all came.
cat > "$tmp/host.py" <<'PY'
import os, sys, time
want, out, echo = int(sys.argv[1]), sys.argv[2], sys.argv[3] == "echo"
seen, first, line = 0, None, b""
while seen < want:
    b = os.read(0, 65536)
    if not b:
        break
    if first is None:
        first = time.monotonic()
    seen += b.count(b"\r")
    if echo:
        line += b
        while b"\r" in line:
            one, line = line.split(b"\r", 1)
            os.write(1, one.replace(b"\n", b"") + b"\r\n")
last = time.monotonic()
with open(out + ".part", "w") as f:
    f.write(f"{seen} {last - first:.6f}\n")
os.rename(out + ".part", out)
time.sleep(600)
PY

# The echo mode's reference: each line written whole, then its echo's LF awaited.
cat > "$tmp/lockstep.py" <<'PY'
import os, sys, termios, tty
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
for line in open(sys.argv[2], "rb"):
    os.write(fd, line.rstrip(b"\n") + b"\r")
    got = b""
    while b"\n" not in got:
        got += os.read(fd, 4096)
PY

# The Tarnwick of the pane (not tmux, not the shell before it).
tarnwick_pid() {
  local p i
  for ((i = 0; i < 100; i++)); do
    for p in $(pgrep -f "tarnwick -p$tmp/tty" || true); do
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = tarnwick ] && { echo "$p"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

start_tarnwick() {  # WAITCHAR-COMMAND
  # A home of its own each time: the run before kept its screen and menus
  # on the hang-up, and a resumed screen would answer the waits below early.
  local home
  home=$(mktemp -d "$tmp/home.XXXXXX")
  tm -u new-session -d -x 80 -y 25 -s u "cd $home && QXHOME=$home ${TW_WRAP:-} $build/tarnwick -p$tmp/tty"
  sleep 1
  tm send-keys -t u Escape
  wait_pane u "[ESC]:" 10
  tm send-keys -t u B
  wait_pane u "batch>" 10
  for l in "set novice=off" "$1" "set speed=115200" "sendtext $tmp/up.txt"; do
    tm send-keys -t u -l "$l"
    tm send-keys -t u Enter
    sleep 0.2
  done
}

# Counts Tarnwick's system calls for a few seconds of the upload; prints
# calls per byte written to the line.
count_syscalls() {
  local pid fd out="$tmp/strace-$RANDOM" before after calls
  pid=$(tarnwick_pid)
  sleep 0.3
  fd=$(for f in /proc/$pid/fd/*; do [ "$(readlink "$f")" = "$(readlink -f "$tmp/tty")" ] && basename "$f"; done | head -1)
  before=$(awk '/^wchar/ { print $2 }' "/proc/$pid/io")
  timeout -s INT 3 strace -c -p "$pid" -o "$out" 2>/dev/null || true
  after=$(awk '/^wchar/ { print $2 }' "/proc/$pid/io")
  calls=$(awk '$NF == "total" { print $4 }' "$out")
  echo "strace over 3 s (line on fd $fd): $calls calls, $((after - before)) bytes written" >&2
  sed 's/^/  /' "$out" >&2
  awk -v c="$calls" -v b="$((after - before))" 'BEGIN { printf "%.5f\n", c / b }'
}

# run_one PROGRAM: lines per second as the host saw them.
run_one() {
  local prog=$1 result="$tmp/result-$RANDOM"
  rm -f "$tmp/tty"
  pty_host "$tmp/tty" "python3 $tmp/host.py $lines $result $mode" pty,raw,echo=0,setsid,ctty,stderr
  case $prog in
    tarnwick)
      if [ "$mode" = echo ]; then start_tarnwick "set waitchar=\"\\n\""; else start_tarnwick 'set waitchar=""'; fi
      [ "${COUNT_CALLS:-}" = 1 ] && count_syscalls > "$tmp/calls"
      ;;
    picocom)
      tm -u new-session -d -x 80 -y 25 -s u \
        "picocom -q -b 115200 --send-cmd 'ascii-xfr -s -l 0 -c 0' $tmp/tty"
      sleep 1
      tm send-keys -t u C-a C-s
      wait_pane u "file:" 10
      tm send-keys -t u -l "$tmp/up.txt"
      tm send-keys -t u Enter
      ;;
    lockstep)
      python3 "$tmp/lockstep.py" "$tmp/tty" "$tmp/up.txt" &
      bench_pids+=("$!")
      ;;
  esac
  wait_file "$result" 300
  tm kill-server 2>/dev/null || true
  stop_host
  read -r seen secs < "$result"
  [ "$seen" -ge "$lines" ] || { echo "$prog: the host saw $seen of $lines lines" >&2; return 1; }
  awk -v n="$lines" -v s="$secs" 'BEGIN { printf "%.0f\n", n / s }'
}

other=picocom
[ "$mode" = echo ] && other=lockstep
echo "load before: $(load)"
declare -A rates
for round in $(seq "$runs"); do
  for prog in tarnwick "$other"; do rates[$prog]+="$(run_one "$prog") "; done
done
declare -A result
for prog in tarnwick "$other"; do
  result[$prog]=$(printf '%s\n' ${rates[$prog]} | median)
  echo "$prog: ${rates[$prog]}lines/s -> median ${result[$prog]} lines/s"
done
echo "load after: $(load)"
awk -v t="${result[tarnwick]}" -v p="${result[$other]}" -v n="$lines" -v m="$mode" -v o="$other" 'BEGIN {
  printf "upload (%s) of %d lines of 60 bytes over a pty: tarnwick %d lines/s, %s %d lines/s; tarnwick/%s %.2f\n",
         m, n, t, o, p, o, t / p }'
if [ "$mode" = count ] && [ "${COUNT_CALLS:-1}" = 1 ]; then
  # A long upload, for the count: as long as the program reads an input
  # file (16 MiB), which strace's slowing makes last the count's seconds.
  python3 -c "
import sys
with open('$tmp/up.txt', 'w') as f:
    for i in range(270000): f.write(f'{i:06d} the quick brown fox jumps over the lazy dog.\n')"
  lines=270000 COUNT_CALLS=1 run_one tarnwick >/dev/null || true
  echo "system calls per byte sent during an upload: $(cat "$tmp/calls")"
fi
