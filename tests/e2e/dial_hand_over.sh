#!/usr/bin/env bash
# The hand-over to the external dialer end to end: Tarnwick on the tty that
# tw_modem serves on a pseudo-terminal; X in the phone book hands the entry
# to the sample dialer tools/qxdial (found along PATH as QXDIAL), which
# replaces the program, dials through the same tty and modem to a TCP host
# on 127.0.0.1 and starts Tarnwick again with -l0; that one finds the
# carrier present and runs the entry's login part without dialing.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
modem=$(dirname "$tarnwick")/tw_modem
src=$(cd "$(dirname "$0")/../.." && pwd)
home="$E2E_TMP/home"
bin="$E2E_TMP/bin"
mkdir -p "$home" "$bin"
ln -s "$src/tools/qxdial" "$bin/QXDIAL"
ln -s "$tarnwick" "$bin/QX.EXE"

# The host greets two seconds after the call, by when the program is back.
coproc HOST { exec python3 -u "$E2E_LIB/login_host.py" e2e-pw 0 2; }
read -r port <&"${HOST[0]}"
link="$E2E_TMP/modem-tty"
"$modem" "$link" "$home" > "$E2E_TMP/modem.out" 2>&1 &
MODEM_PID=$!
trap 'kill $HOST_PID $MODEM_PID 2>/dev/null; e2e_cleanup' EXIT
e2e_until 5 test -e "$link.lines" || true
[ -L "$link" ] || { echo "FAIL tw_modem made no device link"; cat "$E2E_TMP/modem.out"; exit 1; }
e2e_check "no carrier before the call" "CD=0" "$(cat "$link.lines")"

echo "0120-5555 127.0.0.1:$port" > "$home/QXMODEM.DIR"
iconv -f UTF-8 -t CP932 <<'BOOK' | sed 's/$/\r/' > "$home/QXV.DAT"
外の電話帳,2400
set atwait=50
#

#out
外の局,2400,0120-5555
#
case 20
"ogin: " : sendln jiro
"assword: " : sendln e2e-pw
"$ " : exit
end
BOOK

e2e_start "QXHOME=$home/ PATH=$bin:\$PATH $tarnwick -p$link; echo tarnwick-ended-\$?; sleep 60"
e2e_record "$E2E_TMP/record"
e2e_wait_for "外の電話帳" 10 || { echo "FAIL the phone book's title never appeared"; e2e_pane; exit 1; }
first_pid=$(pgrep -f "^$tarnwick -p$link" | head -1)
e2e_keys F1
e2e_wait_for "外の局" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_keys X
e2e_wait_for "Login : '外の局', 2400 bps" 15 || e2e_check "started again, logging in" "Login : ..." "$(e2e_pane)"
e2e_wait_for "Hello jiro, you are logged in." 15 || e2e_check "logged in" greeting "$(e2e_pane)"
# The dialer's own line went by on the terminal the program gave back.
e2e_check "the dialer took over" 1 "$(grep -c 'qxdial: dialing 0120-5555' "$E2E_TMP/record")"
e2e_check "no dial the second time" 0 "$(e2e_pane | grep -c "Dial to")"
e2e_check "carrier up" "CD=1" "$(cat "$link.lines")"
# The same process all along: the program, the dialer, the program again.
e2e_check "one process" "$first_pid" "$(pgrep -f "QX.EXE -l0" | head -1)"
e2e_check "the program runs" 0 "$(e2e_pane | grep -c tarnwick-ended)"
e2e_finish
