#!/usr/bin/env bash
# Whole-program throughput: a host on a pseudo-terminal writes 8 MB of text
# (plain lines, then lines full of VT100 sequences) to a terminal program in
# an 80x25 tmux pane; the time from the host's start until the last line is
# on the pane. Tarnwick (line exec:) against picocom and minicom (the same
# host behind a socat pty), median of N runs each, in the same run.
# Usage: bench/throughput.sh [build-dir] [runs] [megabytes]
. "$(dirname "$0")/bench_lib.sh"
bench_init tput "${1:-build}"
runs=${2:-3}
mb=${3:-8}

python3 - "$tmp" "$mb" <<'PY'
import sys
tmp, mb = sys.argv[1], int(sys.argv[2])
size = mb << 20
def write(name, line):
    out, n = [], 0
    total = 0
    while total < size:
        s = line(n)
        out.append(s)
        total += len(s)
        n += 1
    open(f"{tmp}/{name}", "w").write("".join(out))
write("plain.txt", lambda n: f"{n:08d} the quick brown fox jumps over the lazy dog; pack my box with liquor\n")
write("vt100.txt", lambda n: f"\x1b[{n % 23 + 1};1H\x1b[K\x1b[1;3{n % 8}m{n:08d}\x1b[0m status \x1b[7m ok \x1b[m"
                             f" \x1b[4mnext\x1b[24m and \x1b[32mmore\x1b[m text\r\n")
PY
# The host starts when it reads a line (the Return sent once the program is
# up), writes the file and a marker, then stays.
cat > "$tmp/host.sh" <<'SH'
read go
cat "$1"
printf '\033[0m\r\nEND-%s\r\n' "$2"
exec sleep 600
SH

# run_one PROGRAM CORPUS: seconds from the Return to the marker on the pane.
run_one() {
  local prog=$1 corpus=$2 tag="$1-$2-$RANDOM" cmd
  local host="sh $tmp/host.sh $tmp/$corpus.txt $tag"
  case $prog in
    tarnwick)
      mkdir -p "$tmp/home"
      cmd="cd $tmp/home && QXHOME=$tmp/home $build/tarnwick '-pexec:$host'"
      ;;
    picocom | minicom)
      pty_host "$tmp/tty" "$host"
      if [ "$prog" = picocom ]; then
        cmd="picocom -q $tmp/tty"
      else
        cmd="MINICOM='' minicom -o -D $tmp/tty"
      fi
      ;;
  esac
  tm -u new-session -d -x 80 -y 25 -s b "$cmd"
  sleep 1.5  # the program is up and the host waits for its line
  local t0 t1
  t0=$(date +%s%N)
  tm send-keys -t b Enter
  wait_pane b "END-$tag" 120
  t1=$(date +%s%N)
  tm kill-server 2>/dev/null || true
  stop_host
  rm -f "$tmp/tty"
  awk -v ns=$((t1 - t0)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

declare -A result
for corpus in plain vt100; do
  for prog in tarnwick picocom minicom; do
    times=()
    for _ in $(seq "$runs"); do times+=("$(run_one "$prog" "$corpus")"); done
    result[$prog-$corpus]=$(printf '%s\n' "${times[@]}" | median)
    echo "$corpus $prog: ${times[*]} -> median ${result[$prog-$corpus]} s"
  done
done
for corpus in plain vt100; do
  awk -v t="${result[tarnwick-$corpus]}" -v p="${result[picocom-$corpus]}" -v m="${result[minicom-$corpus]}" \
    -v c="$corpus" -v mb="$mb" 'BEGIN {
      printf "%s, %d MB: tarnwick %.2f s, picocom %.2f s, minicom %.2f s; tarnwick/picocom %.2f, tarnwick/minicom %.2f\n",
             c, mb, t, p, m, t / p, t / m }'
done
