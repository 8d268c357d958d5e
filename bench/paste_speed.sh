#!/usr/bin/env bash
# A paste into the terminal: N KB of text lines pasted into the tmux pane at
# once (the user's terminal sends it as fast as the program reads it), sent
# on by Tarnwick (a pty as its line) and by picocom to a host behind a socat
# pty pair that counts the bytes it reads; the time from the host's first
# byte to the last, in interleaved rounds, medians, KB/s.
# Usage: bench/paste_speed.sh [build-dir] [rounds] [KB]
. "$(dirname "$0")/bench_lib.sh"
bench_init paste "${1:-build}"
rounds=${2:-3}
kb=${3:-1024}
bytes=$((kb * 1024))

python3 - "$tmp/paste.txt" "$bytes" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
out, i = [], 0
while sum(map(len, out)) < n:
    out.append(f"{i:06d} the quick brown fox jumps over the lazy dog.\r")
    i += 1
open(path, "w").write("".join(out)[:n])
PY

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
    seen += len(b)
last = time.monotonic()
with open(out + ".part", "w") as f:
    f.write(f"{seen} {last - first:.6f}\n")
os.rename(out + ".part", out)
time.sleep(600)
PY

run_one() {  # PROGRAM: KB/s as the host saw them
  local prog=$1 result="$tmp/result-$RANDOM"
  rm -f "$tmp/tty"
  pty_host "$tmp/tty" "python3 $tmp/host.py $bytes $result" pty,raw,echo=0,setsid,ctty,stderr
  case $prog in
    tarnwick)
      mkdir -p "$tmp/home"
      tm -u new-session -d -x 80 -y 25 -s u "cd $tmp/home && QXHOME=$tmp/home $build/tarnwick -s115200 -p$tmp/tty"
      sleep 1.5 ;;
    picocom)
      tm -u new-session -d -x 80 -y 25 -s u "picocom -q -b 115200 --noreset --nolock $tmp/tty"
      sleep 1 ;;
  esac
  tm load-buffer "$tmp/paste.txt"
  tm paste-buffer -r -t u
  wait_file "$result" 120
  tm kill-server 2>/dev/null || true
  stop_host
  read -r seen secs < "$result"
  [ "$seen" -ge "$bytes" ] || { echo "$prog: the host saw $seen of $bytes bytes" >&2; return 1; }
  awk -v n="$kb" -v s="$secs" 'BEGIN { printf "%.0f\n", n / s }'
}

echo "load before: $(load)"
declare -A rates
for _ in $(seq "$rounds"); do
  for prog in tarnwick picocom; do rates[$prog]+="$(run_one "$prog") "; done
done
declare -A result
for prog in tarnwick picocom; do
  result[$prog]=$(printf '%s\n' ${rates[$prog]} | median)
  echo "$prog: ${rates[$prog]}KB/s -> median ${result[$prog]} KB/s"
done
echo "load after: $(load)"
awk -v t="${result[tarnwick]}" -v p="${result[picocom]}" -v n="$kb" 'BEGIN {
  printf "paste of %d KB into the pane, to a counting host: tarnwick %d KB/s, picocom %d KB/s; tarnwick/picocom %.2f\n",
         n, t, p, t / p }'
