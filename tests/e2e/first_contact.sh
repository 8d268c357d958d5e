#!/usr/bin/env bash
# What a new user meets first, on the real binary: an 80x24 terminal runs
# the demo in the 20-row mode (said once) and follows resizes to 25 rows and
# back; an 80x20 one shows the too-small screen, drops keys typed there and
# quits on q; the demo host's end is told on the message line and the menu's
# O brings it back.
source "$(dirname "$0")/lib/harness.bash"
tarnwick="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root=$(cd "$(dirname "$0")/../.." && pwd)
host="$(cd "$(dirname "$tarnwick")" && pwd)/tw_demo_host"
# A copy of the sample home without the memory a demo run kept in it: a new user's.
home="$E2E_TMP/share"
cp -r "$root/share" "$home"
rm -f "$home"/TARNWICK.*
demo="cd $home && QXHOME=$home/ QXLINE=exec:$host $tarnwick"
note="the 20-row mode is used"

# --- 80x24: the 20-row mode, a login, resizes ---
E2E_ROWS=24 e2e_start "$demo; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "login:" 10 || { echo "FAIL no login prompt on 80x24"; e2e_pane; exit 1; }
e2e_check "note on the message line" 1 "$(e2e_pane | grep -cF "$note")"
e2e_check "label row on row 20" "電話" "$(e2e_row 19 | grep -o '電話')"
e2e_check "rows below 20 empty" "" "$(e2e_pane | sed -n '21,24p' | tr -d ' \n')"
e2e_keys guest Enter
e2e_wait_for "Password:" || e2e_check "password prompt" shown "$(e2e_pane)"
e2e_keys demo Enter
e2e_wait_for "Command?" || e2e_check "logged in on 80x24" shown "$(e2e_pane)"

e2e_resize 80 25
e2e_wait_row 24 '電話' || true
e2e_check "25 rows after the terminal grew" "電話" "$(e2e_row 24 | grep -o '電話')"
e2e_check "still logged in at 25 rows" 1 "$(e2e_pane | grep -c 'Command?')"
e2e_resize 80 24
e2e_wait_row 19 '電話' || true
e2e_check "20 rows again" "電話" "$(e2e_row 19 | grep -o '電話')"
e2e_check "no too-small screen" 0 "$(e2e_pane | grep -c 'Terminal too small')"
# It keeps working: the host's echo mode answers.
e2e_keys 4 Enter
e2e_wait_for "Echo mode" || e2e_check "echo mode after the resizes" shown "$(e2e_pane)"
e2e_keys abc Enter
e2e_wait_for "3 bytes: 61 62 63" || e2e_check "echoed bytes" shown "$(e2e_pane)"
e2e_keys . Enter

# --- the demo host ends: the message line says so, O starts it again ---
e2e_keys G Enter
e2e_wait_for "exec: the host program ended (exit status 0); ESC then O connects again" ||
  e2e_check "end of the host told" shown "$(e2e_pane)"
e2e_check "told once" 1 "$(e2e_pane | grep -cF 'the host program ended')"
e2e_keys Escape
e2e_wait_for "Q:uit" || e2e_check "command menu" shown "$(e2e_pane | head -12)"
e2e_keys o
e2e_wait_for "回線を切断してもいいですか" || e2e_check "hang-up question" shown "$(e2e_pane | head -12)"
notice_row=$(e2e_pane | grep -n '既にキャリア断です' | tail -1 | cut -d: -f1)
question_row=$(e2e_pane | grep -n '回線を切断してもいいですか' | tail -1 | cut -d: -f1)
e2e_check "question on the row after the notice" "$((notice_row + 1))" "$question_row"
e2e_check "question at column 1" 0 "$(e2e_column_of $((question_row - 1)) '回線を切断してもいいですか')"
e2e_keys y
e2e_wait_for "login:" 10 || e2e_check "O starts the host again" "login:" "$(e2e_pane | tail -8)"
e2e_keys Escape
e2e_wait_for "Q:uit" || true
e2e_keys q
e2e_wait_for "終了してもいいですか" || e2e_check "quit question with the host up" shown "$(e2e_pane | head -12)"
e2e_keys y
e2e_wait_for "tarnwick-ended-0" || e2e_check "quit" "exit 0" "$(e2e_pane | tail -3)"

# --- 80x20: too small for either mode ---
E2E_ROWS=20 e2e_start "$demo; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "Terminal too small (80x20)" 10 || e2e_check "too-small screen" shown "$(e2e_pane)"
e2e_check "how to leave it" 1 "$(e2e_pane | grep -c 'q or Ctrl-C quits')"
# Keys typed here are dropped: none reaches the host once there is room.
e2e_keys guest Enter
e2e_keys_read || e2e_check "typed keys read on the too-small screen" read waiting
e2e_resize 80 25
e2e_wait_for "login:" 10 || e2e_check "the screen at 25 rows" shown "$(e2e_pane)"
sleep 0.5  # time for an echo of keys that should not have gone to show
e2e_check "typed keys dropped" 0 "$(e2e_pane | grep -c 'guest')"
e2e_resize 80 20
e2e_wait_for "Terminal too small (80x20)" || e2e_check "too small again" shown "$(e2e_pane)"
e2e_keys q
e2e_wait_for "tarnwick-ended-1" || e2e_check "q quits at once" "tarnwick-ended-1" "$(e2e_pane | tail -3)"
e2e_check "said why" 1 "$(e2e_pane | grep -c 'too-small screen (80x20')"

E2E_ROWS=20 e2e_start "$demo; echo tarnwick-ended-\$?; sleep 60"
e2e_wait_for "Terminal too small (80x20)" 10 || e2e_check "too-small screen" shown "$(e2e_pane)"
e2e_keys C-c
e2e_wait_for "tarnwick-ended-1" || e2e_check "Ctrl-C quits at once" "tarnwick-ended-1" "$(e2e_pane | tail -3)"

e2e_finish
