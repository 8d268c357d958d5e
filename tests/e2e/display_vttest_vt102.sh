#!/usr/bin/env bash
# vttest as the host on an exec: line with the switch vt102 on, beside tmux's
# own 80x24 pane running the same vttest: every page of menus 1, 2 and 8
# shows the same text and renditions in our 24 host rows as in tmux's pane,
# apart from the glyphs of the DEC graphics set, and for the three pages
# where tmux itself is not a VT102 (autowrap mixed with controls, relative
# origin mode), the picture vttest describes. The device-attributes request
# is answered by the emulator itself.
source "$(dirname "$0")/lib/harness.bash"
program=$(realpath "$1")
command -v vttest >/dev/null || { echo "FAIL vttest is not installed (scripts/setup --test)"; exit 1; }
home="$E2E_TMP/home"
mkdir -p "$home"
printf 'vttest,9600\r\nssw quietesc=on\r\nssw vt102=on\r\n#\r\n' > "$home/QXV.DAT"

e2e_start "QXHOME=$home/ QXLINE='exec:vttest 24x80.80' $program"
tm new-session -d -x 80 -y 24 -s ref "TERM=vt100 vttest 24x80.80"
# tmux's pane; the shifts in and out of its line-drawing set (SO, SI) that
# its renditions show go with the DEC graphics glyphs.
ref_pane() { tm capture-pane -p "$@" -t ref | tr -d '\016\017'; }
# Our 24 host rows, the DEC graphics glyphs in the characters tmux gives
# for them (the PC-9801's forms of the set are kept, and compared as such).
ours() {
  tm capture-pane -p "$@" -t e2e | head -24 |
    sed 's/─/q/g; s/│/x/g; s/┌/l/g; s/┐/k/g; s/└/m/g; s/┘/j/g; s/├/t/g; s/┤/u/g; s/┬/w/g; s/┴/v/g; s/┼/n/g; s/♦/`/g'
}
both_show() { e2e_shows "$1" && ref_pane | grep -qF -- "$1"; }
both_keys() { e2e_keys "$@"; tm send-keys -t ref "$@"; }
# Waits until both panes are still for a moment.
settle_both() {
  local a b
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    a=$(ours -e; ref_pane -e)
    sleep 0.4
    b=$(ours -e; ref_pane -e)
    [ "$a" = "$b" ] && return 0
  done
}
# compare NAME: the page's text and renditions in both panes.
compare() {
  settle_both
  e2e_check "$1: text" "$(ref_pane)" "$(ours)"
  e2e_check "$1: renditions" "$(ref_pane -e)" "$(ours -e)"
}

e2e_until 10 both_show "Enter choice number" || { echo "FAIL vttest's menu never appeared"; e2e_pane; exit 1; }

# The autowrap pages as vttest describes them: the letters I to Z in order
# down both margins (tmux 3.3a itself breaks the line after every fourth
# letter there, so it is no reference for these two pages).
margins() {
  local l
  echo "Test of autowrap, mixing control and print characters."
  echo "The left/right margins should have letters in order:"
  for l in I J K L M N O P Q R S T U V W X Y Z; do printf '%s%78s%s\n' "$l" "" "$(echo "$l" | tr A-Z a-z)"; done
  echo
  echo "Push <RETURN>"
}

# The relative origin-mode page as vttest describes it: with the region on
# the last two rows, its first line at the bottom and the second above it
# (tmux 3.3a homes the cursor to the screen's top there, not the region's).
origin_page() {
  printf '\n%.0s' {1..22}
  echo "This line should be the one above the bottom of the screen. Push <RETURN>"
  echo "Origin mode test. This line should be at the bottom of the screen."
}

# menu KEY NAME PAGES: the menu's pages one by one (PAGES of them), each
# ended by Return.
menu() {
  local page
  both_keys "$1" Enter
  for page in $(seq 1 "$3"); do
    e2e_until 10 both_show "RETURN>" || { echo "FAIL $2 page $page never appeared"; e2e_pane; ref_pane; return; }
    settle_both
    case "$1 $page" in
      "1 3" | "1 4") e2e_check "$2 page $page" "$(margins)" "$(ours)" ;;
      "2 11") e2e_check "$2 page $page" "$(origin_page)" "$(ours)" ;;
      *) compare "$2 page $page" ;;
    esac
    both_keys Enter
  done
  e2e_until 10 both_show "Enter choice number" || { echo "FAIL $2: back at the menu"; e2e_pane; }
}

menu 1 "cursor movements" 6
menu 2 "screen features" 15
menu 8 "VT102 features" 14
e2e_finish
