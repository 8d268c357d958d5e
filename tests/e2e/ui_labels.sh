#!/usr/bin/env bash
# After start-up the bottom row shows the program's own function-key labels
# at their columns, in the fcolor colours (reverse white by default); End
# (HELP) opens the help viewer, which pages with PageDown and PageUp.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$1
home="$E2E_TMP/home"
mkdir -p "$home"
cp "$(dirname "$0")/../../share/QXV.HLP" "$home/"
e2e_start "QXHOME=$home $tarnwick"
e2e_wait_for "ログ" 10 || { echo "FAIL the labels never appeared"; e2e_pane; exit 1; }
e2e_settle

labels_row="     電話   自動   送信   編集   ログ"
row_is() { [ "$(e2e_row "$1" | sed 's/ *$//')" = "$2" ]; }
e2e_check "label row" "$labels_row" "$(e2e_row 24 | sed 's/ *$//')"
col=5  # each label field starts with the record's 0FEh, shown blank
for label in 電話 自動 送信 編集 ログ; do
  e2e_check "column of $label" "$col" "$(e2e_column_of 24 "$label")"
  col=$((col + 7))
done
labels=$(e2e_pane_colours | sed -n 25p)
case "$labels" in *$'\e[7m'*電話*) ;; *) e2e_check "labels in reverse" "reverse" "$(printf %q "$labels")" ;; esac

e2e_keys End
e2e_wait_for "ROLL UP/DOWN or ESC" || e2e_check "help opened" "first page" "$(e2e_pane)"
e2e_check "help first page" "Tarnwick ヘルプ" "$(e2e_row 0 | awk '{print $1, $2}')"
e2e_check "page prompt at column 62" 61 "$(e2e_column_of 24 "ROLL UP/DOWN or ESC")"
first_title=$(e2e_row 0)
e2e_keys PageDown
e2e_wait_for "(続き)" || e2e_check "PageDown turns the page" "second page" "$(e2e_row 0)"
e2e_keys PageUp
e2e_until 5 row_is 0 "$first_title" || true
e2e_check "PageUp turns back to the first page" "$first_title" "$(e2e_row 0)"
e2e_keys Escape
e2e_until 5 row_is 24 "$labels_row" || true
e2e_check "label row after the help" "$labels_row" "$(e2e_row 24 | sed 's/ *$//')"
e2e_finish
