#!/usr/bin/env bash
# Start-up with BBS-IDs on the sample home: a wrong ID before -t is reported
# and ends the program with 1; a right one sleeps until the time given; and
# `tarnwick demo` dials the demo host through the built-in modem at once,
# with the login part logging in. A phone-book entry whose number the modem
# directory does not know, and one whose program is missing, are said and the
# program goes on.
source "$(dirname "$0")/lib/harness.bash"
program=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(cd "$(dirname "$program")" && pwd)/tw_demo_host"
home="$E2E_TMP/home"
mkdir -p "$home"
cp "$root/share/QXV.DAT" "$root/share/QXMODEM.DIR" "$home/"
cat >> "$home/QXMODEM.DIR" <<'DIR'
0120-9999 exec:no-such-program-anywhere --flag
DIR
# Two more entries after the sample's (before its end mark '!'): a number
# nobody has, a missing program.
sed -i '/^!\r$/d' "$home/QXV.DAT"
iconv -f UTF-8 -t CP932 <<'BOOK' | sed 's/$/\r/' >> "$home/QXV.DAT"

#nobody
誰もいない番号,9600,0120-5555
#

#noprog
プログラムがない,9600,0120-9999
#
BOOK
e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '; clear" Enter
e2e_settle
wanted=$(TZ=JST-9 date -d '+2 hours' +%H:%M)

e2e_keys "TZ=JST-9 QXHOME=$home/ $program nosuch -t$wanted; echo back-\$?" Enter
e2e_wait_for "back-" 10 || { echo "FAIL a wrong ID did not end the program"; e2e_pane; exit 1; }
e2e_check "wrong ID said" 1 "$(e2e_pane | grep -c 'Error \[ nosuch \]: ＢＢＳ－ＩＤが間違っています')"
e2e_check "exit code 1" 1 "$(e2e_pane | grep -c 'back-1')"

e2e_keys "clear; TZ=JST-9 QXHOME=$home/ $program demo -t$wanted; echo back-\$?" Enter
e2e_wait_for "Zzz.. I'm sleeping (until $wanted)" 10 || { echo "FAIL a right ID does not sleep"; e2e_pane; exit 1; }
e2e_keys x
e2e_wait_for "back-0" || e2e_check "a key ends the sleep" back-0 "$(e2e_pane)"

e2e_keys "clear; QXHOME=$home/ TW_DEMO_HOST=$host TW_DEMO_PASSWORD=demo $program demo; echo back-\$?" Enter
e2e_wait_for "-- End of bulletin --" 15 || e2e_check "the ID dialled, logged in, read the bulletin" shown "$(e2e_pane)"
e2e_keys G Enter
e2e_wait_for "NO CARRIER" || e2e_check "log-off" "NO CARRIER" "$(e2e_pane | tail -5)"

# The two bad entries from the phone-book menu: the third and the fourth.
e2e_keys F1
e2e_wait_for "誰もいない番号" || { echo "FAIL no phone book"; e2e_pane; exit 1; }
e2e_keys Right Right Enter
e2e_wait_for "QXMODEM.DIR has no host for 0120-5555" 10 || e2e_check "unknown number said" shown "$(e2e_pane)"
e2e_keys Escape
e2e_wait_for "ダイアルを中止しました" 10 || e2e_check "dial cancelled" shown "$(e2e_pane)"
e2e_keys F1
e2e_wait_for "プログラムがない" || { echo "FAIL no phone book the second time"; e2e_pane; exit 1; }
e2e_keys Right Enter
e2e_wait_for "exec: no program for no-such-program-anywhere --flag" 10 || e2e_check "missing program said" shown "$(e2e_pane)"
e2e_keys Escape
e2e_wait_for "ダイアルを中止しました" 10 || e2e_check "dial cancelled again" shown "$(e2e_pane)"
# Still running: the command menu answers.
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "program goes on" "command menu" "$(e2e_pane)"
e2e_keys q
e2e_wait_for "back-0" 5 || e2e_check "quit" back-0 "$(e2e_pane | tail -3)"
e2e_finish
