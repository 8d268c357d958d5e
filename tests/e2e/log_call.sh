#!/usr/bin/env bash
# A call end to end with its log and access record: the log is opened, f.1
# dials the sample entry through the built-in modem (the demo host answers
# 0120-0000), its login part reads the bulletin, the user logs off and the
# host hangs up. The log holds the logon block, the text and the logoff
# block; QX.REC has one new line with the duration and the charge from the
# sample QX.FEE; the entry's comment line in QXV.DAT has the stamp.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(dirname "$tarnwick")/tw_demo_host"
work=$E2E_TMP/work
home=$work/home
mkdir -p "$home"
cp "$root"/share/* "$home/"
rm -f "$home"/TARNWICK.*  # memory a demo run kept
printf 'old call\r\n' >"$home/QX.REC"
e2e_start "cd $work && QXHOME=$home/ TW_DEMO_HOST=$host TW_DEMO_PASSWORD=demo $tarnwick; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "Tarnwick サンプル電話帳" 10 || { echo "FAIL the phone book was not read"; e2e_pane; exit 1; }

# The log first (the menu's L), then f.1 dials the sample entry; its login part reads the bulletin.
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane | head -12)"
e2e_keys L
e2e_wait_for "Open LOG [" || e2e_check "log opened" "Open LOG [" "$(e2e_pane)"
e2e_keys Escape
e2e_wait_gone "Q:uit" || e2e_check "menu closed" closed "$(e2e_pane | head -12)"
e2e_keys F1
e2e_wait_for "体験局（モデム）" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_keys Enter
e2e_wait_for "-- End of bulletin --" 20 || e2e_check "bulletin" shown "$(e2e_pane)"
e2e_wait_for "Command?" || e2e_check "menu" shown "$(e2e_pane)"
sleep 4  # longer than a blip (lag + 3 seconds, the lag counted in)
e2e_keys G Enter
e2e_wait_for "access time : " 30 || e2e_check "call ended" "access time" "$(e2e_pane | tail -8)"
e2e_wait_for "phone charge : 20 yen" 1 || e2e_check "charge shown" "phone charge : 20 yen" "$(e2e_pane | tail -8)"
e2e_wait_for "回線切断" 1 || e2e_check "line dropped message" "回線切断" "$(e2e_pane | tail -8)"

log=$(cd "$work" && ls [0-9]*.LOG 2>/dev/null | head -1)
text=$(iconv -c -f cp932 -t utf-8 <"$work/$log" | tr -d '\r')  # PC-98 box codes are not CP932
e2e_check "logon block" "++  Logon  : " "$(grep -o '^++  Logon  : ' <<<"$text")"
e2e_check "entry name above it" "体験局（モデム）" "$(grep -B1 '^++  Logon' <<<"$text" | head -1)"
e2e_check "bulletin in the log" "-- End of bulletin --" "$(grep -o -- '-- End of bulletin --' <<<"$text" | head -1)"
e2e_check "logoff block" "++  Logoff : " "$(grep -o '^++  Logoff : ' <<<"$text")"
e2e_check "access line" "++  Access : 00:00:" "$(grep -o '^++  Access : 00:00:' <<<"$text")"
e2e_check "block end" "////////////////" "$(tail -1 <<<"$text")"
e2e_check "log order" "Logon Hello Logoff" "$(grep -o -E '^\+\+  Logon|Hello, guest|^\+\+  Logoff' <<<"$text" | sed 's/++  //; s/, guest//' | paste -sd' ')"

rec=$(iconv -f cp932 -t utf-8 <"$home/QX.REC" | tr -d '\r')
e2e_check "one new record line" 2 "$(wc -l <<<"$rec")"
e2e_check "the old line kept" "old call" "$(head -1 <<<"$rec")"
new=$(tail -1 <<<"$rec")
case $new in
  ???\ ???\ [0-9][0-9]\ [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\ [0-9][0-9][0-9][0-9]\ \[00:00:[0-9][0-9]\]\ 0020yen\ \ 体験局（モデム）\ \ 0120-0000) ;;
  *) e2e_check "record line layout" "Www Mmm dd hh:mm:ss yyyy [00:00:ss] nnnnyen  name  number" "$new" ;;
esac
stamp=$(iconv -f cp932 -t utf-8 <"$home/QXV.DAT" | tr -d '\r' | grep '^;モデムで電話する')
case $stamp in
  *"- $(date +%Y)/"*) ;;
  *) e2e_check "access stamp in the entry's comment" "- $(date +%Y)/mm/dd hh:mm" "$stamp" ;;
esac
seconds=$(sed 's/.*\[00:00:\([0-9][0-9]\)\].*/\1/' <<<"$new")
[ "$seconds" -gt 10 ] || e2e_check "duration counts lag" "more than 10 s" "$seconds"

e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
e2e_wait_for "終了してもいいですか" 2 && e2e_keys y
e2e_wait_for "tarnwick-ended-0" 10 || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"
e2e_finish
