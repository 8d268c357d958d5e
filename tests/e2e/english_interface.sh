#!/usr/bin/env bash
# The interface language in the real program: under LANG=en_US.UTF-8 the
# option help, the label row, the command menu, a yes/no question, the help
# viewer, the phone-book menu, a dial whose number is busy with its
# countdown, and the scroll-back viewer's Find box are English, with no
# Japanese character on the screen; under ja_JP.UTF-8 and C.UTF-8 the same
# places show the Japanese texts.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
home="$E2E_TMP/home"
mkdir -p "$home"
cp "$(dirname "$0")/../../share/QXV.HLP" "$(dirname "$0")/../../share/QXVEN.HLP" "$home/"
refused=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
echo "0120-1111 127.0.0.1:$refused" > "$home/QXMODEM.DIR"
printf 'Test book,2400\r\nset atwait=50\r\nset busywait=9\r\n#\r\n\r\n#busy\r\nBusy host,2400,0120-1111\r\n#\r\n' > "$home/QXV.DAT"

# Japanese (kana, kanji, full-width forms) anywhere on the pane.
japanese_on_pane() { e2e_pane | python3 -c '
import re, sys
t = sys.stdin.read()
print("".join(re.findall("[\u3040-\u30ff\u3400-\u9fff\uff00-\uffef]", t)))'; }

# --help-style option list, English.
e2e_start "LC_ALL= LANG=en_US.UTF-8 $tarnwick -h; sleep 60"
e2e_wait_for "-pmodem   :" || { echo "FAIL -h printed nothing"; e2e_pane; exit 1; }
e2e_check "-h line" 1 "$(e2e_pane | grep -c -- '-a10      : quit XX minutes after start')"
e2e_check "-h has no Japanese" "" "$(japanese_on_pane)"

e2e_start "cd $E2E_TMP && QXHOME=$home/ LC_ALL= LANG=en_US.UTF-8 $tarnwick -bm; echo tarnwick-ended; sleep 60"
e2e_wait_for "Test book" 10 || { echo "FAIL the program did not start"; e2e_pane; exit 1; }
e2e_until 5 e2e_row_matches 24 'Phone.*Call.*Send.*Edit.*Log' || true
e2e_check "label row" 1 "$(e2e_row 24 | grep -c 'Phone.*Call.*Send.*Edit.*Log')"

e2e_keys Escape
e2e_wait_for "[SS]" || e2e_check "menu" shown "$(e2e_pane)"
e2e_wait_row 1 "A:uto" || true
e2e_check "menu help" "A:uto .... auto login [f.1]         E:ditor .. editor [f.4]" "$(e2e_row 1 | sed 's/ *$//')"
e2e_keys O
e2e_wait_for "Hang up the line ? [Y/N]:" || e2e_check "yes/no question" shown "$(e2e_pane)"
e2e_check "no carrier note" 1 "$(e2e_pane | grep -c 'No carrier already')"
e2e_keys n
e2e_wait_for "[Y/N]:No" || e2e_check "answered no" "[Y/N]:No" "$(e2e_pane)"
e2e_keys H
e2e_wait_for "Tarnwick help -- command menu" || e2e_check "help viewer" English "$(e2e_pane)"
e2e_check "help screen has no Japanese" "" "$(japanese_on_pane)"
e2e_keys Escape
e2e_wait_gone "Tarnwick help -- command menu" || e2e_check "help viewer closed" closed "$(e2e_pane)"
e2e_keys Escape
e2e_wait_gone "[SS]" || e2e_check "menu closed" closed "$(e2e_pane)"

e2e_keys F1
e2e_wait_for "Busy host" || { echo "FAIL f.1 showed no phone book"; e2e_pane; exit 1; }
e2e_check "phone-book menu has no Japanese" "" "$(japanese_on_pane)"
e2e_keys Enter
e2e_wait_for "Busy: redial wait 1 (stop [ESC])" 10 || e2e_check "busy countdown" shown "$(e2e_pane)"
e2e_wait_for "sec." || true
e2e_check "countdown has no Japanese" "" "$(japanese_on_pane)"
e2e_keys Escape
e2e_wait_for "Dialing stopped" || e2e_check "dial stopped" shown "$(e2e_pane)"

e2e_keys PageUp
e2e_wait_for "[ BOTTOM" || e2e_check "scroll-back viewer" open "$(e2e_pane)"
e2e_keys F
e2e_wait_for "Find <" || e2e_check "find box" shown "$(e2e_pane)"
e2e_check "scroll-back has no Japanese" "" "$(japanese_on_pane)"
e2e_keys Escape
e2e_wait_gone "Find <" || e2e_check "find box closed" closed "$(e2e_pane)"
e2e_keys Escape
e2e_wait_gone "[ BOTTOM" || e2e_check "scroll-back viewer closed" closed "$(e2e_pane)"
e2e_keys Escape
e2e_wait_for "[SS]" || true
e2e_keys Q
e2e_wait_for "tarnwick-ended" || e2e_check "quit" ended "$(e2e_pane)"

# The same places in Japanese under a Japanese locale and under C.UTF-8.
for locale in ja_JP.UTF-8 C.UTF-8; do
  e2e_start "cd $E2E_TMP && QXHOME=$home/ LC_ALL= LANG=$locale $tarnwick -bm; echo tarnwick-ended; sleep 60"
  e2e_wait_for "Test book" 10 || { echo "FAIL the program did not start ($locale)"; e2e_pane; exit 1; }
  e2e_until 5 e2e_row_matches 24 '電話.*自動.*送信.*編集.*ログ' || true
  e2e_check "label row ($locale)" 1 "$(e2e_row 24 | grep -c '電話.*自動.*送信.*編集.*ログ')"
  e2e_keys Escape
  e2e_wait_for "[SS]" || true
  e2e_wait_row 1 "A:uto" || true
  e2e_check "menu help ($locale)" "A:uto .... 自動ログイン [f.1]       E:ditor .. エディタ [f.4]" "$(e2e_row 1 | sed 's/ *$//')"
  e2e_keys O
  e2e_wait_for "回線を切断してもいいですか ? [Y/N]:" || e2e_check "yes/no question ($locale)" shown "$(e2e_pane)"
  e2e_keys n
  e2e_wait_for "[Y/N]:No" || e2e_check "answered no ($locale)" "[Y/N]:No" "$(e2e_pane)"
  e2e_keys Escape
  e2e_wait_gone "[SS]" || e2e_check "menu closed ($locale)" closed "$(e2e_pane)"
  e2e_keys Escape
  e2e_wait_for "[SS]" || true
  e2e_keys Q
  e2e_wait_for "tarnwick-ended" || e2e_check "quit" ended "$(e2e_pane)"
done
e2e_finish
