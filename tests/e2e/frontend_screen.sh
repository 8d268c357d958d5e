#!/usr/bin/env bash
# The real terminal frontend in tmux: kanji and half-width katakana keep
# their columns, box drawing, the yen sign, colours and reverse, the label
# row, the cursor, and the screen dump agrees with the pane.
source "$(dirname "$0")/lib/harness.bash"
check_tool="$(dirname "$1")/tw_frontend_check"
dump="$E2E_TMP/screen.dump"
e2e_start "TW_SCREEN_DUMP=$dump $check_tool"
e2e_wait_for "Tarnwick frontend check" || { echo "FAIL the test screen never appeared"; e2e_pane; exit 1; }

e2e_check "kanji and katakana row" "漢字かなｶﾀｶﾅ" "$(e2e_row 1 | cut -c1-24 | sed 's/ *$//')"
e2e_check "marker after kanji stays at column 40" 40 "$(e2e_column_of 1 '|40')"
e2e_check "marker after box drawing stays at column 40" 40 "$(e2e_column_of 2 '|40')"
e2e_check "two-cell box frame stays closed" "┌─────┐" "$(e2e_row 2 | cut -d' ' -f1)"
e2e_check "graph-code box" 10 "$(e2e_column_of 2 '╭──╮')"
e2e_check "yen sign and backslash glyph" '¥\' "$(e2e_row 4 | sed 's/ *$//')"
e2e_check "label row" "     電話   自動   送信   編集   ログ" "$(e2e_row 24 | sed 's/ *$//')"
e2e_check "cursor" "20 10" "$(e2e_cursor)"

colours=$(e2e_pane_colours | sed -n 4p)
for want in $'\e[31mRED' $'\e[32mGRN' $'\e[34mBLU' $'\e[36mCYN' $'\e[7mREV' $'\e[4mUND'; do
  case "$colours" in
    *"$want"*) ;;
    *) e2e_check "colour ${want#?}" "present" "missing in $(printf %q "$colours")" ;;
  esac
done
label_colours=$(e2e_pane_colours | sed -n 25p)
case "$label_colours" in *$'\e[7m'*) ;; *) e2e_check "labels in reverse" "reverse" "$(printf %q "$label_colours")" ;; esac

kill -USR1 "$(e2e_pid)"
e2e_until 5 test -s "$dump" || true
e2e_check "dump header" "rows 25 cursor 10 20 shown" "$(head -1 "$dump")"
for row in 0 1 2 3 4 24; do
  e2e_check "dump row $row matches the pane" "$(e2e_row $row | sed 's/ *$//')" "$(sed -n "$((row + 2))p" "$dump")"
done
e2e_check "dump attributes of RED" "4141" "$(sed -n 31p "$dump" | cut -c1-4)"
e2e_finish
