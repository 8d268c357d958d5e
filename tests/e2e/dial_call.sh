#!/usr/bin/env bash
# A call end to end through the built-in modem: f·1 opens the phone book, the
# entry is chosen, its first number is refused (BUSY), the next number is
# dialled after the pause and answers, and the login part answers the host's
# "login: " and "Password: " prompts; the greeting appears. Then the same
# through the multi-dial list: the first marked host is busy, the second
# answers.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
home="$E2E_TMP/home"
mkdir -p "$home"

coproc HOST { exec python3 -u "$E2E_LIB/login_host.py" e2e-pw; }
read -r port <&"${HOST[0]}"
refused=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
trap 'kill $HOST_PID 2>/dev/null; e2e_cleanup' EXIT

cat > "$home/QXMODEM.DIR" <<DIR
0120-1111 127.0.0.1:$refused
0120-2222 127.0.0.1:$port
DIR
# The phone book in Shift-JIS with CR LF, as the program reads it.
iconv -f UTF-8 -t CP932 <<'BOOK' | sed 's/$/\r/' > "$home/QXV.DAT"
テスト用電話帳,2400
set atwait=50
set busywait=3
#

#two
二番で出る局,2400,0120-1111 0120-2222
;一番は話中の局     - ----/--/-- --:--  二番で出る
#
case 20
"ogin: " : sendln taro
"assword: " : sendln e2e-pw
"$ " : exit
end

#busy
話中の局,2400,0120-1111
;いつも話中
#

#ok
出る局,2400,0120-2222
#
case 20
"ogin: " : sendln hanako
"assword: " : sendln e2e-pw
"$ " : exit
end
BOOK

asked_or_hung_up() { e2e_shows '切断してもいいですか' || e2e_shows "NO CARRIER"; }

e2e_start "QXHOME=$home/ $tarnwick; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "テスト用電話帳" 10 || { echo "FAIL the phone book's title never appeared"; e2e_pane; exit 1; }

e2e_keys F1
e2e_wait_for "二番で出る局" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_check "menu title" 1 "$(e2e_row 0 | grep -c 'テスト用電話帳')"
e2e_check "comment shown" 1 "$(e2e_pane | grep -c '一番は話中の局')"
e2e_keys Enter
e2e_wait_for "Dial to '二番で出る局', 2400 bps" || e2e_check "dialing" shown "$(e2e_pane)"
e2e_wait_for "BUSY" || e2e_check "first number busy" BUSY "$(e2e_pane)"
e2e_wait_for "ATD0120-2222" 10 || e2e_check "next number dialled" ATD0120-2222 "$(e2e_pane)"
e2e_wait_for "Hello taro, you are logged in." 10 || e2e_check "login part logged in" greeting "$(e2e_pane)"
e2e_check "the password is not shown" 0 "$(e2e_pane | grep -c 'e2e-pw')"

# Hang up (SHIFT+f·1 is the menu's O), then the multi-dial list: the busy
# host marked first, the answering one second.
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane)"
e2e_keys O
e2e_until 5 asked_or_hung_up || true
if e2e_shows '切断してもいいですか'; then e2e_keys y; fi
e2e_wait_for "NO CARRIER" 5 || e2e_check "hung up" "NO CARRIER" "$(e2e_pane | tail -5)"
e2e_keys Escape
e2e_wait_gone "Q:uit" || e2e_check "menu closed" closed "$(e2e_pane)"
e2e_keys F1
e2e_wait_for "話中の局" || { echo "FAIL no phone book the second time"; e2e_pane; exit 1; }
e2e_keys Right IC IC Enter
e2e_wait_for "ATD0120-1111" 10 || e2e_check "busy host dialled" ATD0120-1111 "$(e2e_pane)"
e2e_wait_for "話中：次のホストにダイアルします" 10 || e2e_check "next host" shown "$(e2e_pane)"
e2e_wait_for "Hello hanako, you are logged in." 15 || e2e_check "second host logged in" greeting "$(e2e_pane)"
e2e_finish
