#!/usr/bin/env bash
# vttest as the host on an exec: line with the switch vt102 on, beside tmux's
# own 80x24 pane running the same vttest: every page of menus 1, 2 and 8 and
# the report pages of menu 6 show the same text and renditions in our 24 host
# rows as in tmux's pane, apart from the glyphs of the DEC graphics set; for
# the pages where tmux itself is not a VT102 (autowrap mixed with controls,
# relative origin mode, the reports tmux gives as no VT102 does), the picture
# vttest describes. The device-attributes request is answered by the
# emulator itself.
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
    e2e_until 10 both_show "RETURN>" || { e2e_fail "$2 page $page never appeared"; e2e_pane; ref_pane; return; }
    settle_both
    case "$1 $page" in
      "1 3" | "1 4") e2e_check "$2 page $page" "$(margins)" "$(ours)" ;;
      "2 11") e2e_check "$2 page $page" "$(origin_page)" "$(ours)" ;;
      *) compare "$2 page $page" ;;
    esac
    both_keys Enter
  done
  e2e_until 10 both_show "Enter choice number" || { e2e_fail "$2: back at the menu"; e2e_pane; }
}

menu 1 "cursor movements" 6
menu 2 "screen features" 15
menu 8 "VT102 features" 14

# Menu 6, the terminal's reports. Where tmux 3.3a answers as no VT102 does
# (LNM's Return, the cursor report in origin mode, the device attributes,
# the secondary attributes, the terminal parameters), the page is tmux's with
# that line as vttest describes a VT102's answer; the others equal tmux's.

# The vttest under PID (itself, a child or a grandchild).
vttest_under() {
  local p kids
  kids=$(pgrep -P "$1" | paste -sd, -) || true
  for p in "$1" $kids ${kids:+$(pgrep -P "$kids")}; do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = vttest ] && echo "$p"
  done
  return 0
}
ours_vttest=$(vttest_under "$(e2e_pid)")
ref_vttest=$(vttest_under "$(tm display -p -t ref '#{pane_pid}')")
# Whether PID waits in a read of its terminal. vttest throws away what was
# typed before it asks (a flush after the page is drawn), so a key goes only
# once it reads.
reads_terminal() { local nr fd; read -r nr fd _ <"/proc/$1/syscall" && [ "$nr" = 0 ] && [ "$fd" = 0x0 ]; }
# Both vttests wait for a key.
both_read() { reads_terminal "$ours_vttest" && reads_terminal "$ref_vttest"; }
# type_return WHAT...: once both vttests read, Return, and the text WHAT in both.
type_return() {
  e2e_until 10 both_read || e2e_fail "vttest never read the key ($*)"
  both_keys Enter
  e2e_until 10 both_show "$1" || { e2e_fail "$1 never appeared"; e2e_pane; ref_pane; }
}
# report NAME SED-EXPRESSION...: the report page shown; its text and
# renditions equal tmux's page changed by the expressions (none: as it is).
report() {
  local name=$1
  shift
  local edit=("$@")
  [ ${#edit[@]} -gt 0 ] || edit=(-e '')
  settle_both
  e2e_check "$name: text" "$(ref_pane | sed "${edit[@]}")" "$(ours)"
  e2e_check "$name: renditions" "$(ref_pane -e | sed "${edit[@]}")" "$(ours -e)"
  both_keys Enter
  e2e_until 10 both_show "Enter choice number (0 - 7)" || { e2e_fail "$name: back at menu 6"; e2e_pane; }
}
both_keys 6 Enter
e2e_until 10 both_show "Menu 6: Terminal Reports" || { echo "FAIL menu 6 never appeared"; e2e_pane; exit 1; }
compare "reports menu"

both_keys 1 Enter
e2e_until 10 both_show "Finish this test with RETURN." || e2e_fail "the answerback page never appeared"
# No answerback message is set: only the Return typed to end the page shows.
type_return "Push <RETURN>"
report "answerback"

both_keys 2 Enter
e2e_until 10 both_show "NewLine mode set." || e2e_fail "the newline page never appeared"
type_return "NewLine mode reset."
type_return "Push <RETURN>"
# In newline mode Return sends CR LF (tmux sends CR alone).
report "newline mode" -e 's/ <13> \([^-]*\)-- Not expected/ <13> <10> \1-- OK/'

both_keys 3 Enter
e2e_until 10 both_show "Push <RETURN>" || e2e_fail "the status report page never appeared"
# The cursor report in origin mode counts from the region's top (tmux counts
# from the screen's).
report "status reports" -e 's/\[ 8 ; 1 R \([^-]*\)-- Ignores origin mode/[ 5 ; 1 R \1-- OK/'

both_keys 4 Enter
e2e_until 10 both_show "Push <RETURN>" || e2e_fail "the device attributes page never appeared"
report "device attributes" \
  -e 's/? 1 ; 2 c \([^-]*\)-- means VT100 with AVO (could be a VT102)/? 6 c \1-- means VT102/' \
  -e 's/^ Legend:  AVO = Advanced Video Option$//'

# A VT102 answers neither the tertiary nor the secondary request (tmux
# answers the secondary one): vttest takes the Return typed as the answer
# and calls it failed, on both pages alike.
both_keys 6 Enter
e2e_until 10 both_show "Testing Tertiary Device Attributes" || e2e_fail "the tertiary attributes page never appeared"
type_return "Push <RETURN>"
unanswered=$(ref_pane) unanswered_e=$(ref_pane -e)
report "tertiary device attributes"
e2e_keys 5 Enter
e2e_until 10 e2e_shows "Testing Secondary Device Attributes" || e2e_fail "the secondary attributes page never appeared"
e2e_until 10 reads_terminal "$ours_vttest" || e2e_fail "vttest never read the key (secondary attributes)"
e2e_keys Enter
e2e_until 10 e2e_shows "Push <RETURN>" || e2e_fail "the secondary attributes page never ended"
settle_both
secondary='s/Tertiary Device Attributes (unit ID)/Secondary Device Attributes (Firmware version)/'
e2e_check "secondary device attributes: text" "$(sed "$secondary" <<<"$unanswered")" "$(ours)"
e2e_check "secondary device attributes: renditions" "$(sed "$secondary" <<<"$unanswered_e")" "$(ours -e)"
e2e_keys Enter
e2e_until 10 e2e_shows "Enter choice number (0 - 7)" || e2e_fail "secondary attributes: back at menu 6"

# The terminal parameters as vttest reads a VT102's answers: solicited
# (2 for the request 0, 3 for 1), no parity, 8 bits, the line's 9600 both
# ways, the report in reverse as on the other report pages (tmux does not
# answer).
parameters() {
  local row
  for row in "" 'Test of the "Request Terminal Parameters" feature, argument 0.' "" "" \
    "Report is: <27> [ 2 ; 1 ; 1 ; 1 1 2 ; 1 1 2 ; 1 ; 0 x  -- OK" \
    " This means: Parity NONE, 8 bits, xmitspeed 9600, recvspeed 9600. (CLoCk MULtipl" \
    "ier = 1, STP option flags = 0)" "" "" \
    'Test of the "Request Terminal Parameters" feature, argument 1.' "" "" \
    "Report is: <27> [ 3 ; 1 ; 1 ; 1 1 2 ; 1 1 2 ; 1 ; 0 x  -- OK" "" "" "" "" "" "" "" "" "" "" \
    "Push <RETURN>"; do
    echo "$row"
  done
}
e2e_keys 7 Enter
e2e_until 10 e2e_shows "Push <RETURN>" || e2e_fail "the terminal parameters page never appeared"
settle_both
e2e_check "terminal parameters: text" "$(parameters)" "$(ours)"
e2e_check "terminal parameters: renditions" \
  "$(parameters | sed 's/^Report is: \(.* x\) /Report is:\x1b[7m \1 \x1b[0m\x1b[39m\x1b[49m/')" "$(ours -e)"
e2e_finish
