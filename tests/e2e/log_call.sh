#!/usr/bin/env bash
# A call end to end with its log and access record: the built-in modem dials
# the demo host (a program answering 0120-0000 in QXMODEM.DIR), a batch opens
# the log, logs in, reads the bulletin and logs off; the host hangs up. The
# log holds the logon block, the text and the logoff block; QX.REC has one
# new line with the call's duration (kept a few seconds longer than a blip).
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(dirname "$tarnwick")/tw_demo_host"
work=$E2E_TMP/work
home=$work/home
mkdir -p "$home"
cp "$root"/share/* "$home/"
echo "0120-0000 exec:$host" >"$home/QXMODEM.DIR"
printf 'old call\r\n' >"$home/QX.REC"
cat >>"$home/QX.BCH" <<'BATCH'

#calltest
open
send "ATD0120-0000\r"
wait "CONNECT",20
case 30
"ogin: "
: sendln guest
"assword: "
: sendln demo
"Command? " : exit
end
sendln 1
wait "-- End of bulletin --",20
wait "Command? ",10
nop 5000
sendln G
wait "never",30
BATCH
e2e_start "cd $work && QXHOME=$home/ QXLINE=modem TW_DEMO_PASSWORD=demo $tarnwick; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "電話" 10 || { echo "FAIL the terminal never came up"; e2e_pane; exit 1; }

e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane | head -12)"
e2e_keys C
e2e_wait_for "Call" || e2e_check "call prompt" shown "$(e2e_pane)"
e2e_keys calltest Enter
e2e_wait_for "access time : " 60 || e2e_check "call ended" "access time" "$(e2e_pane | tail -8)"
e2e_wait_for "回線切断" 1 || e2e_check "line dropped message" "回線切断" "$(e2e_pane | tail -8)"

log=$(cd "$work" && ls [0-9]*.LOG 2>/dev/null | head -1)
text=$(iconv -c -f cp932 -t utf-8 <"$work/$log" | tr -d '\r')  # PC-98 box codes are not CP932
e2e_check "logon block" "++  Logon  : " "$(grep -o '^++  Logon  : ' <<<"$text")"
e2e_check "entry name above it" "[NONAME]" "$(grep -B1 '^++  Logon' <<<"$text" | head -1)"
e2e_check "bulletin in the log" "-- End of bulletin --" "$(grep -o -- '-- End of bulletin --' <<<"$text" | head -1)"
e2e_check "logoff block" "++  Logoff : " "$(grep -o '^++  Logoff : ' <<<"$text")"
e2e_check "access line" "++  Access : 00:00:" "$(grep -o '^++  Access : 00:00:' <<<"$text")"
e2e_check "block end" "////////////////" "$(tail -1 <<<"$text")"
e2e_check "log order" "Logon Hello Logoff" "$(grep -o -E '^\+\+  Logon|Hello, guest|^\+\+  Logoff' <<<"$text" | sed 's/++  //; s/, guest//' | paste -sd' ')"

rec=$(tr -d '\r' <"$home/QX.REC")
e2e_check "one new record line" 2 "$(wc -l <<<"$rec")"
e2e_check "the old line kept" "old call" "$(head -1 <<<"$rec")"
new=$(tail -1 <<<"$rec")
case $new in
  ???\ ???\ [0-9][0-9]\ [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\ [0-9][0-9][0-9][0-9]\ \[00:00:[0-9][0-9]\]\ [0-9][0-9][0-9][0-9]yen\ \ *) ;;
  *) e2e_check "record line layout" "Www Mmm dd hh:mm:ss yyyy [00:00:ss] nnnnyen  name  number" "$new" ;;
esac
seconds=$(sed 's/.*\[00:00:\([0-9][0-9]\)\].*/\1/' <<<"$new")
[ "$seconds" -gt 10 ] || e2e_check "duration counts lag" "more than 10 s" "$seconds"

e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
e2e_wait_for "終了してもいいですか" 2 && e2e_keys y
e2e_wait_for "tarnwick-ended-0" 10 || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
