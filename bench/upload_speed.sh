#!/usr/bin/env bash
# Text upload speed over a pseudo-terminal: a file of N lines sent to a host
# behind a socat pty pair, by Tarnwick's sendtext (waitchar empty, no pause:
# as fast as it goes) and by picocom's send command with ascii-xfr (no
# delays), in the same run. The host counts the line ends it reads and notes
# the time from its first byte to the last line end; lines per second,
# median of N runs each.
# Usage: bench/upload_speed.sh [build-dir] [runs] [lines]
# TW_WRAP: a command put in front of Tarnwick (strace -c -o FILE, perf record ...).
. "$(dirname "$0")/bench_lib.sh"
bench_init upspeed "${1:-build}"
runs=${2:-3}
lines=${3:-5000}

# 60-byte lines of text, LF ends (ascii-xfr makes them CR LF, Tarnwick sends txterm's CR).
python3 - "$tmp/up.txt" "$lines" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    for i in range(n):
        f.write(f"{i:06d} the quick brown fox jumps over the lazy dog.\n")
PY

# The host: raw pty, counts CRs; its figure goes to a file once all came.
cat > "$tmp/host.py" <<'PY'
import os, sys, time
want, out = int(sys.argv[1]), sys.argv[2]
seen, first = 0, None
while seen < want:
    b = os.read(0, 65536)
    if not b:
        break
    if first is None:
        first = time.monotonic()
    seen += b.count(b"\r")
last = time.monotonic()
with open(out + ".part", "w") as f:
    f.write(f"{seen} {last - first:.6f}\n")
os.rename(out + ".part", out)
time.sleep(600)
PY

wait_file() {  # FILE SECONDS
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    [ -f "$1" ] && return 0
    sleep 0.05
  done
  echo "timed out waiting for the host's figure" >&2
  tm capture-pane -p -t u >&2 || true
  return 1
}

# run_one PROGRAM: lines per second as the host saw them.
run_one() {
  local prog=$1 result="$tmp/result-$RANDOM"
  rm -f "$tmp/tty"
  pty_host "$tmp/tty" "python3 $tmp/host.py $lines $result" pty,raw,echo=0,setsid,ctty,stderr
  case $prog in
    tarnwick)
      mkdir -p "$tmp/home"
      tm -u new-session -d -x 80 -y 25 -s u "cd $tmp/home && QXHOME=$tmp/home ${TW_WRAP:-} $build/tarnwick -p$tmp/tty"
      sleep 1
      tm send-keys -t u Escape
      wait_pane u "[ESC]:" 10
      tm send-keys -t u B
      wait_pane u "batch>" 10
      for l in "set novice=off" 'set waitchar=""' "set speed=115200" "sendtext $tmp/up.txt"; do
        tm send-keys -t u -l "$l"
        tm send-keys -t u Enter
        sleep 0.2
      done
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
  esac
  wait_file "$result" 300
  tm kill-server 2>/dev/null || true
  stop_host
  read -r seen secs < "$result"
  [ "$seen" -ge "$lines" ] || { echo "$prog: the host saw $seen of $lines lines" >&2; return 1; }
  awk -v n="$lines" -v s="$secs" 'BEGIN { printf "%.0f\n", n / s }'
}

declare -A result
for prog in tarnwick picocom; do
  rates=()
  for _ in $(seq "$runs"); do rates+=("$(run_one "$prog")"); done
  result[$prog]=$(printf '%s\n' "${rates[@]}" | median)
  echo "$prog: ${rates[*]} lines/s -> median ${result[$prog]} lines/s"
done
awk -v t="${result[tarnwick]}" -v p="${result[picocom]}" -v n="$lines" 'BEGIN {
  printf "upload of %d lines of 60 bytes over a pty: tarnwick %d lines/s, picocom (ascii-xfr) %d lines/s; tarnwick/picocom %.2f\n",
         n, t, p, t / p }'
