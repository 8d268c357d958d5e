#!/usr/bin/env bash
# Zmodem transfers with lrzsz through the relay of a child's line, many in a
# row, none of them to hang: Tarnwick on a tcp: line runs a batch section that
# alternates uploads (the host runs rz, the batch's msdos runs sz) and
# downloads (the host runs sz, ours runs rz). The host side is a shell behind
# socat on a socket pair, so only our side has a relay. Every transfer is
# timed and checked; one over STUCK_MS counts as stuck.
#   bench/relay_transfers.sh [BUILD-DIR] [ROUNDS] [WAY]
# ROUNDS uploads and as many downloads (100 each by default); WAY is fifos
# (<$QXIN >$QXOUT, the default) or tty (<$QXPORT >$QXPORT, to compare).
. "$(dirname "$0")/bench_lib.sh"
bench_init relay "${1:-build}"
rounds=${2:-100}
way=${3:-fifos}
stuck_ms=${STUCK_MS:-10000}
case "$way" in
  fifos) redirect='<$QXIN >$QXOUT' ;;
  tty) redirect='<$QXPORT >$QXPORT' ;;
  *) echo "WAY is fifos or tty" >&2; exit 2 ;;
esac
for tool in sz rz socat tmux; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup --test installs lrzsz)" >&2; exit 2; }
done

home="$tmp/home" hostdir="$tmp/host" updir="$tmp/up" log="$tmp/times"
mkdir -p "$home" "$hostdir" "$updir"
printf '\r\n' > "$home/QXV.DAT"
for ((i = 1; i <= rounds; i++)); do
  head -c $((20000 + i * 97)) /dev/urandom > "$updir/up$i.bin"
  head -c $((30000 + i * 89)) /dev/urandom > "$hostdir/down$i.bin"
done

# Both sides count the transfers: the k-th is an upload when k is odd (the
# host runs rz), else a download of file k/2 (the host runs sz). The host
# reads a line that ends at CR (as sendln sends it); bash reads a socket a
# byte at a time, so what follows the line stays for rz or sz.
cat > "$tmp/host.sh" <<EOF
cd "$hostdir"
k=0
while IFS= read -r -d \$'\r' line; do
  case "\$line" in
    *@XFER*)
      k=\$((k + 1))
      if [ \$((k % 2)) = 1 ]; then rz -q -y; else sz -q "down\$((k / 2)).bin"; fi ;;
  esac
done
EOF
# Our side, run by msdos with the line's ways in its environment; once all
# are done it only marks the end (the batch loops until the program ends).
cat > "$tmp/xfer.sh" <<EOF
k=\$((\$(cat "$tmp/count" 2>/dev/null || echo 0) + 1))
if [ \$k -gt $((rounds * 2)) ]; then touch "$tmp/done"; exit 0; fi
echo \$k > "$tmp/count"
start=\$(date +%s%N)
if [ \$((k % 2)) = 1 ]; then n=\$(((k + 1) / 2)); dir=up; timeout 120 sz -q "$updir/up\$n.bin" $redirect 2>>"$tmp/xfer.err"
else n=\$((k / 2)); dir=down; timeout 120 rz -q -y $redirect 2>>"$tmp/xfer.err"; fi
rc=\$?
echo "\$dir \$n \$rc \$(((\$(date +%s%N) - start) / 1000000))" >> "$log"
EOF
cat > "$home/QX.BCH" <<EOF
#relay
:again
sendln "@XFER"
msdos "sh $tmp/xfer.sh"
goto again
#
EOF

# A port the kernel gave out as free a moment ago.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr EXEC:"bash $tmp/host.sh" 2>"$tmp/socat.err" &
bench_pids+=($!)
for ((i = 0; i < 500; i++)); do
  ss -ltn 2>/dev/null | grep -q ":$port " && break
  [ $i -lt 499 ] || { echo "the host never listened on $port: $(cat "$tmp/socat.err")" >&2; exit 1; }
  sleep 0.01
done

tm new-session -d -x 80 -y 25 -s relay "cd $home && QXHOME=$home/ $build/tarnwick -r -ptcp:127.0.0.1:$port"
wait_pane relay "電話" 10
tm send-keys -t relay Escape
wait_pane relay "Q:uit" 10
tm send-keys -t relay C
wait_pane relay "Call" 10
began=$(date +%s%N)
tm send-keys -t relay relay Enter
for ((i = 0; i < rounds * 2 * 1200; i++)); do
  [ -e "$tmp/done" ] && break
  sleep 0.05
done
took=$((($(date +%s%N) - began) / 1000000))
[ -e "$tmp/done" ] || { echo "the batch did not finish" >&2; tm capture-pane -p -t relay >&2; }

bad=0
for ((i = 1; i <= rounds; i++)); do
  cmp -s "$updir/up$i.bin" "$hostdir/up$i.bin" || bad=$((bad + 1))
  cmp -s "$hostdir/down$i.bin" "$home/down$i.bin" || bad=$((bad + 1))
done
echo "way $way, $rounds uploads and $rounds downloads, load $(load)"
for dir in up down; do
  awk -v d=$dir -v stuck=$stuck_ms '$1 == d {
      n++; if ($3 != 0) failed++; if ($4 > stuck) stuck_n++; t += $4; if ($4 > max) max = $4 }
    END { printf "%-4s %d runs, %d failed, %d over %d ms, mean %d ms, longest %d ms\n",
          d, n, failed, stuck_n, stuck, n ? t / n : 0, max }' "$log"
done
echo "files that differ: $bad; all in $took ms"
awk -v stuck=$stuck_ms '$3 != 0 || $4 > stuck { printf "  %s %s: exit %s after %s ms\n", $1, $2, $3, $4 }' "$log"
if tr -d '\r' < "$tmp/xfer.err" | grep -q .; then
  echo "what lrzsz said on our side (the last lines):"
  tr '\r' '\n' < "$tmp/xfer.err" | grep . | tail -5
fi
[ "$bad" -eq 0 ] && [ -e "$tmp/done" ] && awk -v stuck=$stuck_ms '$3 != 0 || $4 > stuck { bad = 1 } END { exit bad }' "$log"
