#!/usr/bin/env bash
# End-to-end receive comparison: a host writes N MB into a pty "line" and the
# time until the last line is on an 80x25 tmux pane is taken, for Tarnwick on
# the pty as its line and on exec: (a program relaying the pty), picocom on
# the pty and behind socat (the exec: counterpart), minicom, and cat straight
# into the pane (the floor). Payloads: plain numbered lines, VT100-heavy
# lines, ISO-2022-JP text (Tarnwick with rkanji JIS), the same Japanese text
# in UTF-8 (Tarnwick with rkanji UTF8). Rounds are interleaved
# (every program once per round, in turn); medians, ratios to picocom, the
# peak memory (VmHWM) of the largest size, and the load average of each round.
# Usage: bench/e2e_compare.sh [build-dir] [rounds] [sizes in MB] [payloads] [programs]
#   e.g. bench/e2e_compare.sh build 3 "10 50" "plain vt100 jis"
# With TW_BASE=other-build-dir the programs "base" and "base-exec" are that
# build's Tarnwick on the pty and on exec: (a before-and-after comparison).
# TW_STARTUP: more lines for the phone books' start-up section (for example
# "ssw vt102=on" to measure the VT102 emulator).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-3}
sizes=${3:-10 50}
payloads=${4:-plain vt100 jis}
programs=${5:-tarnwick tarnwick-exec picocom picocom-socat minicom cat}
harness=$PWD/bench/e2e_throughput.py
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" "$PWD/tests/display/data/japanese.txt" <<'PY'
import sys
tmp, ja = sys.argv[1], sys.argv[2]
lines = [f"\x1b[{n % 23 + 1};1H\x1b[K\x1b[1;3{n % 8}m{n:08d}\x1b[0m status \x1b[7m ok \x1b[m"
         f" \x1b[4mnext\x1b[24m and \x1b[32mmore\x1b[m text\r\n" for n in range(2000)]
open(f"{tmp}/vt100.txt", "w").write("".join(lines))
text = open(ja, encoding="utf-8").read()
open(f"{tmp}/jis.txt", "wb").write(text.replace("\n", "\r\n").encode("iso2022_jp_ext", "replace"))
open(f"{tmp}/utf8.txt", "wb").write(text.replace("\n", "\r\n").encode("utf-8"))
PY

# Homes: the JIS and UTF-8 ones' phone books set the receiving code at start-up.
mkdir -p "$tmp/home" "$tmp/home-jis" "$tmp/home-utf8"
startup=${TW_STARTUP:+$TW_STARTUP\r\n}
printf "bench,115200\r\n${startup}#\r\n" > "$tmp/home/QXV.DAT"
printf "bench,115200\r\nset kanji=jis\r\n${startup}#\r\n" > "$tmp/home-jis/QXV.DAT"
printf "bench,115200\r\nset kanji=utf8\r\n${startup}#\r\n" > "$tmp/home-utf8/QXV.DAT"

# Runs a program with its peak memory sampled into $1 until it ends.
cat > "$tmp/hwm.sh" <<'SH'
#!/bin/sh
out=$1; shift
me=$$
( while [ -d /proc/$me ]; do grep VmHWM /proc/$me/status > "$out.new" 2>/dev/null && mv "$out.new" "$out"; sleep 0.2; done ) &
exec "$@"
SH
chmod +x "$tmp/hwm.sh"
# The pty relayed by a program: what the exec: line and socat run.
cat > "$tmp/relay.sh" <<'SH'
#!/bin/sh
stty raw -echo <"$1"
exec cat "$1"
SH
chmod +x "$tmp/relay.sh"
relay="$tmp/relay.sh {LINE}"

command_for() {  # PROGRAM PAYLOAD HWM-FILE
  local home=$tmp/home
  [ "$2" = jis ] && home=$tmp/home-jis
  [ "$2" = utf8 ] && home=$tmp/home-utf8
  local w="$tmp/hwm.sh $3"
  case $1 in
    tarnwick) echo "cd $home && QXHOME=$home $w $build/tarnwick -s115200 -p{LINE}" ;;
    tarnwick-exec) echo "cd $home && QXHOME=$home $w $build/tarnwick -s115200 '-pexec:$relay'" ;;
    base) echo "cd $home && QXHOME=$home $w $TW_BASE/tarnwick -s115200 -p{LINE}" ;;
    base-exec) echo "cd $home && QXHOME=$home $w $TW_BASE/tarnwick -s115200 '-pexec:$relay'" ;;
    picocom) echo "$w picocom -q -b 115200 --noreset --nolock {LINE}" ;;
    picocom-socat)
      echo "socat PTY,link=$tmp/relay-\$\$,raw,echo=0 EXEC:'$relay' & sleep 0.3;" \
           "$w picocom -q -b 115200 --noreset --nolock $tmp/relay-\$\$" ;;
    minicom) echo "MINICOM='' $w minicom -o -b 115200 -D {LINE}" ;;
    cat) echo "stty raw -echo <{LINE}; exec cat {LINE}" ;;
  esac
}

payload_args() {
  case $1 in
    plain) ;;
    vt100) echo "--payload $tmp/vt100.txt" ;;
    jis) echo "--payload $tmp/jis.txt" ;;
    utf8) echo "--payload $tmp/utf8.txt" ;;
  esac
}

declare -A times hwm
for round in $(seq "$rounds"); do
  echo "round $round: load $(cut -d' ' -f1-3 /proc/loadavg)"
  for mb in $sizes; do
    for pl in $payloads; do
      for prog in $programs; do
        h="$tmp/hwm-$prog-$pl-$mb"
        # shellcheck disable=SC2046
        out=$(python3 "$harness" --rows 25 --mb "$mb" --name "$prog" $(payload_args "$pl") \
              "$(command_for "$prog" "$pl" "$h")" 2>&1) || { echo "  $prog $pl $mb MB failed: $out"; continue; }
        t=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "s" && $(i - 2) == "MB") { print $(i - 1); exit } }' <<<"$out")
        times[$prog-$pl-$mb]+="$t "
        [ -s "$h" ] && hwm[$prog-$pl-$mb]=$(awk '{ print $2 }' "$h")
        echo "  $pl $mb MB $prog: $t s"
      done
    done
  done
done
echo "after: load $(cut -d' ' -f1-3 /proc/loadavg)"

median() { tr ' ' '\n' | { grep . || true; } | sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "nan" }'; }
largest=$(tr ' ' '\n' <<<"$sizes" | { grep . || true; } | sort -n | tail -1)
for mb in $sizes; do
  for pl in $payloads; do
    pico=$(median <<<"${times[picocom-$pl-$mb]:-}")
    line="$pl $mb MB:"
    for prog in $programs; do
      m=$(median <<<"${times[$prog-$pl-$mb]:-}")
      line+=$(awk -v m="$m" -v p="$pico" -v n="$prog" 'BEGIN { r = (p > 0 && m == m + 0) ? sprintf(" (%.2fx)", m / p) : ""; printf " %s %s s%s;", n, m, r }')
    done
    echo "$line"
    if [ "$mb" = "$largest" ]; then
      mem="  VmHWM:"
      for prog in $programs; do [ -n "${hwm[$prog-$pl-$mb]:-}" ] && mem+=" $prog ${hwm[$prog-$pl-$mb]} kB;"; done
      echo "$mem"
    fi
  done
done
