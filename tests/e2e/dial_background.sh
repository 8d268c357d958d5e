#!/usr/bin/env bash
# Background redialing end to end through the built-in modem: the phone
# book's D key dials a TCP host on 127.0.0.1 that refuses twice (nothing
# listens yet) and then answers. Meanwhile the user types into the terminal
# and opens and closes the command menu; the modem's answers never show,
# the bottom-right cell shows D, B and then C, and the bell clicks once a
# second until f·1 opens the phone book, which logs in to the host.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
home="$E2E_TMP/home"
mkdir -p "$home"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
HOST_PID=
trap '[ -n "$HOST_PID" ] && kill $HOST_PID 2>/dev/null; e2e_cleanup' EXIT

echo "0120-3333 127.0.0.1:$port" > "$home/QXMODEM.DIR"
iconv -f UTF-8 -t CP932 <<'BOOK' | sed 's/$/\r/' > "$home/QXV.DAT"
裏の電話帳,2400
set atwait=50
set busywait=4
ssw bgauto=off
ssw localecho=on
#

#bg
裏で出る局,2400,0120-3333
#
case 20
"ogin: " : sendln taro
"assword: " : sendln e2e-pw
"$ " : exit
end
BOOK

# The letter in the bottom-right cell (a blank when there is none).
indicator() {
  e2e_row 24 | python3 -c '
import sys, unicodedata
row = sys.stdin.read().rstrip("\n")
width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in row)
print(row[-1] if width >= 80 and row[-1] != " " else "_")'
}
# wait_indicator LETTER SECONDS
indicator_is() { [ "$(indicator)" = "$1" ]; }
wait_indicator() { e2e_until "$2" indicator_is "$1"; }
bells() { tr -cd '\a' < "$E2E_TMP/record" | wc -c; }

e2e_start "QXHOME=$home/ $tarnwick; echo tarnwick-ended-\$?; sleep 60"
e2e_record "$E2E_TMP/record"
e2e_wait_for "裏の電話帳" 10 || { echo "FAIL the phone book's title never appeared"; e2e_pane; exit 1; }
e2e_keys F1
e2e_wait_for "裏で出る局" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_keys D
e2e_wait_for "Dial to '裏で出る局', 2400 bps" || e2e_check "dial started" shown "$(e2e_pane)"
wait_indicator D 5 || e2e_check "indicator while dialing" D "$(indicator)"
# The first attempt is refused: BUSY, shown only as the letter.
wait_indicator B 5 || { e2e_check "first refusal" B "$(indicator)"; e2e_pane; exit 1; }
first=$(date +%s%N)
e2e_keys -l "typed"
e2e_wait_for "typed" 3 || e2e_check "typing reaches the terminal" typed "$(e2e_pane)"
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu opens meanwhile" shown "$(e2e_pane | head -12)"
sleep 1  # the menu stays open a while as the dialing goes on
e2e_keys Escape
e2e_wait_gone "Q:uit" || e2e_check "command menu closed" 0 "$(e2e_pane | grep -c 'Q:uit')"
# The second attempt comes 4 seconds after the first and is refused too;
# the host starts listening between the second and the third.
now=$(date +%s%N)
sleep "$(python3 -c "print(max(0, 6 - ($now - $first) / 1e9))")"
coproc HOST { exec python3 -u "$E2E_LIB/login_host.py" e2e-pw "$port"; }
HOST_PID=$HOST_PID
read -r _ <&"${HOST[0]}"
wait_indicator C 8 || { e2e_check "connected in the background" C "$(indicator)"; e2e_pane; exit 1; }
took=$((($(date +%s%N) - first) / 1000000))
[ "$took" -ge 7000 ] || e2e_check "connected at the third attempt (ms after the first)" ">= 7000" "$took"
e2e_check "the modem's answers are not shown" 0 "$(e2e_pane | grep -c 'BUSY\|CONNECT')"
# Once a second: 3 or 4 in 3.2 seconds, one fewer or more where a loaded
# machine delays one past either end; no click or twice the rate is wrong.
before=$(bells)
sleep 3.2
clicks=$(($(bells) - before))
[ "$clicks" -ge 2 ] && [ "$clicks" -le 5 ] || e2e_check "clicks in 3.2 seconds" "2 to 5" "$clicks"
# f·1 opens the phone book, which stops the background work and logs in.
e2e_keys F1
e2e_wait_for "Hello taro, you are logged in." 10 || e2e_check "logged in after the menu" greeting "$(e2e_pane)"
e2e_check "indicator gone" _ "$(indicator)"
before=$(bells)
sleep 1.5
e2e_check "no clicks after the menu" 0 "$(($(bells) - before))"
e2e_finish
