#!/usr/bin/env bash
# The command menu in the real program: ESC opens the menu window over rows
# 1-12 with its status bar and the help text, ESC gives the terminal's rows
# back exactly; B opens the batch prompt, set lists the settings page by
# page, set lines=20 switches the screen to 20 rows; Q ends the program and
# the user's terminal is as it was.
source "$(dirname "$0")/lib/harness.bash"
program=$1
home="$E2E_TMP/home"
mkdir -p "$home"
# A phone book whose header line is empty: no title is printed, so the rows
# below are counted from the banner alone (and -bm keeps the scroll-back in
# main memory, which prints nothing at start).
printf '\r\n' > "$home/QXV.DAT"
# A host that fills the terminal's top rows, then echoes what it gets.
printf '#!/bin/sh\nfor i in 01 02 03 04 05 06 07 08 09 10 11 12 13 14; do echo "host line $i"; done\nexec cat\n' \
  > "$E2E_TMP/host.sh"
chmod +x "$E2E_TMP/host.sh"

e2e_start "bash --norc --noprofile"
e2e_keys "PS1='$ '; stty -g > $E2E_TMP/before; clear" Enter
e2e_until 5 test -s "$E2E_TMP/before" && e2e_settle
e2e_keys "QXHOME=$home/ QXLINE='exec:$E2E_TMP/host.sh' $program -bm; stty -g > $E2E_TMP/after; echo back\"\"-\$?" Enter
e2e_wait_for "host line 14" || { echo "FAIL the terminal never showed the host"; e2e_pane; exit 1; }
e2e_settle
terminal=$(e2e_pane)

# ESC: the menu window.
e2e_keys Escape
e2e_wait_for "[SS]" || e2e_check "menu window" shown "$(e2e_pane | head -12)"
e2e_settle
e2e_check "help text" "A:uto .... 自動ログイン [f.1]       E:ditor .. エディタ [f.4]" "$(e2e_row 1 | sed 's/ *$//')"
e2e_check "prompt" "*" "$(e2e_row 10 | sed 's/ *$//')"
# The host on exec: is a carrier: the call's time so far stands in front.
e2e_check "status bar" "access time : 00:00:?? [SS]" "$(e2e_row 11 | sed 's/^ *//; s/ *$//; s/ 00:00:[0-9][0-9] / 00:00:?? /; s/  *\[SS\]/ [SS]/')"
e2e_check "status bar column" 75 "$(e2e_column_of 11 '[SS]')"
# The banner stands on row 1, so host line 12 is on row 13.
e2e_check "row 13 stays the terminal's" "host line 12" "$(e2e_row 12 | sed 's/ *$//')"
case "$(e2e_pane_colours | sed -n 12p)" in *$'\e[7m'*) ;; *) e2e_check "status bar reversed" reverse plain ;; esac

# ESC again: the terminal's rows exactly as they were.
e2e_keys Escape
e2e_wait_pane "$terminal" || e2e_check "terminal rows back" "$terminal" "$(e2e_pane)"

# B: the batch prompt; set lists the settings with a pause after the first page.
e2e_keys Escape
e2e_wait_for "[SS]" || true
e2e_keys B
e2e_wait_for "batch>" || e2e_check "batch prompt" shown "$(e2e_pane | head -12)"
e2e_keys "set" Enter
e2e_wait_for "More ?" || e2e_check "first page" "More ?" "$(e2e_pane | head -12)"
e2e_check "first page ends with lag" "lag       = 10" "$(e2e_row 9 | cut -c1-14)"
e2e_keys Space
e2e_wait_for "GL,GR     = G0,G1" || e2e_check "second page" shown "$(e2e_pane | head -12)"
e2e_check "second page" "lines     = 25" "$(e2e_pane | grep -o 'lines     = 25' | head -1)"

# set lines=20: the screen has 20 rows (the listing that follows pauses once more).
e2e_keys "set lines=20" Enter
e2e_wait_for "More ?" || true
e2e_keys Space
e2e_wait_for "lines     = 20" || e2e_check "lines listed" 20 "$(e2e_pane | grep -o 'lines .*')"
e2e_wait_row 19 "電話" || e2e_check "label row on row 20" "電話" "$(e2e_row 19 | grep -o '電話')"
e2e_check "rows below 20 empty" "" "$(e2e_pane | sed -n '21,25p' | tr -d ' \n')"

# ESC leaves the prompt, ESC the menu; ESC again and Q end the program,
# after the question (the host program holds the carrier up).
e2e_keys Escape
e2e_until 5 e2e_menu_prompt || e2e_check "prompt left" "*" "$(e2e_pane | head -12)"
e2e_keys Escape
e2e_wait_gone "[SS]" || e2e_check "menu left" gone "$(e2e_pane | head -12)"
e2e_keys Escape
e2e_wait_for "[SS]" || true
e2e_keys Q
e2e_wait_for "終了してもいいですか ? [Y/N]:" || e2e_check "quit question" asked "$(e2e_pane | head -12)"
e2e_keys y
e2e_wait_for "back-" || { e2e_check "program ended" ended "$(e2e_pane)"; e2e_finish; }
e2e_check "exit code" "back-0" "$(e2e_pane | grep -o 'back-[0-9]*')"
e2e_check "terminal modes restored" "$(cat "$E2E_TMP/before")" "$(cat "$E2E_TMP/after")"
if e2e_pane | grep -q "host line"; then e2e_check "alternate screen left" left "still shown"; fi
e2e_finish
