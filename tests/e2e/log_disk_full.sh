#!/usr/bin/env bash
# A full disk for real: Tarnwick runs under a file-size limit (ulimit -f,
# which the kernel enforces) while the host on exec: floods lines of nine
# bytes in the log. The log takes exactly what fits, "Disk full! Closed
# logfile." appears, and the program goes on showing what the host sends.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$E2E_TMP/work
mkdir -p "$work/home"
cp "$root"/share/* "$work/home/"
rm -f "$work/home"/TARNWICK.*  # memory a demo run kept
limit_kb=256
lines=29135  # the echoed line end (2 bytes) and 29127 lines fill 262144 bytes; a few more follow
cat >"$work/host.sh" <<HOST
read x
i=1
while [ \$i -le $lines ]; do printf '%07d\n' \$i; i=\$((i + 1)); done
sleep 1
echo still-running
sleep 60
HOST
e2e_start "cd $work && ulimit -f $limit_kb && QXHOME=$work/home/ QXLINE='exec:sh $work/host.sh' $tarnwick; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "Tarnwick サンプル電話帳" 10 || { echo "FAIL the phone book was not read"; e2e_pane; exit 1; }
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane)"
e2e_keys L
e2e_wait_for "Open LOG [" || e2e_check "log opened" "Open LOG [" "$(e2e_pane)"
log=$(e2e_pane | sed -n 's/.*Open LOG \[\([^]]*\)\].*/\1/p' | head -1)
e2e_keys Escape
e2e_wait_gone "Q:uit" || e2e_check "menu closed" closed "$(e2e_pane | head -12)"
e2e_keys Enter
e2e_wait_for "Disk full! Closed logfile." 60 || e2e_check "disk full message" shown "$(e2e_pane | tail -8)"
e2e_wait_for "still-running" 30 || e2e_check "the program goes on" still-running "$(e2e_pane | tail -3)"
e2e_check "log file" "$log" "$(cd "$work" && ls [0-9]*.LOG)"
e2e_check "bytes that fitted" $((limit_kb * 1024)) "$(stat -c %s "$work/$log")"
want=$(python3 -c "
import sys
s = '\r\n' + ''.join('%07d\r\n' % i for i in range(1, $lines + 1))
sys.stdout.write(s[:$limit_kb * 1024])" | md5sum)
e2e_check "log holds the text up to the limit" "$want" "$(md5sum <"$work/$log")"

e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
e2e_wait_for "終了してもいいですか" 3 && e2e_keys y
e2e_wait_for "tarnwick-ended-0" 10 || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
