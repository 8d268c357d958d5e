#!/usr/bin/env bash
# A shell host over telnet (inetutils telnetd, a login script in place of
# login), LANG=C.UTF-8, with the sample phone book's start-up section (vt102
# on) and the UTF8 line code: full-screen programs on the host draw in our 24
# host rows what they draw in tmux's own 80x24 pane running the same command
# on the same file with the same environment: less of a numbered file (two
# pages), vim -u NONE of a file with Japanese, box drawing and circled
# numbers (and `3G$rX`, which lands only where the host counts the columns as
# we do), man ls, and a refresh of top (its stable rows). stty size says
# what the host is told: 24 80, and 19 80 after the menu's BS (20 rows).
source "$(dirname "$0")/lib/harness.bash"
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
telnetd=/usr/sbin/telnetd
for need in socat "$telnetd" vim less man top; do
  command -v "$need" >/dev/null || { echo "skipped: needs $need (scripts/setup --test installs it)"; exit 0; }
done

files="$E2E_TMP/files"
mkdir -p "$files" "$E2E_TMP/hosthome" "$E2E_TMP/home"
seq -f 'line %g of the numbered file' 1 200 >"$files/numbers.txt"
cat >"$files/table.txt" <<'EOF'
┌──┬──┐ 罫線の表
│①│②│ 丸数字と罫線
├──┼──┤ αβγ ДЖЯ
│日│本│ ※◎○●△□■
└──┴──┘ 全角ＡＢＣ ｶﾀｶﾅ
→←↑↓ 〒 end
EOF
# One environment for the host's shell and for tmux's pane. TERM is vt102
# (what the switch makes of us), not what telnetd was told; HOME is the
# test's, so that less's history goes nowhere else.
host_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=vt102
  "HOME=$E2E_TMP/hosthome")
printf '#!/bin/sh\ncd %q\nexec %s PS1=%q bash --norc --noprofile -i\n' \
  "$files" "$(printf '%q ' "${host_env[@]}")" 'tn$ ' >"$E2E_TMP/login.sh"
chmod +x "$E2E_TMP/login.sh"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "EXEC:$telnetd -h -E $E2E_TMP/login.sh,nofork" &
socat_pid=$!
# The tmux server goes first: our program's end closes the connection, and
# with it the host's shell.
trap 'e2e_cleanup; kill "$socat_pid" 2>/dev/null || true; wait "$socat_pid" 2>/dev/null || true' EXIT
listening() { grep -qiE "^ *[0-9]+: 0100007F:$(printf %04X "$port") 00000000:0000 0A" /proc/net/tcp; }
e2e_until 10 listening || { echo "FAIL socat never listened on $port"; exit 1; }

# The sample phone book with the start-up section's code changed to UTF8.
sed '0,/^set kanji=jis/s//set kanji=utf8/' "$root/share/QXV.DAT" >"$E2E_TMP/home/QXV.DAT"
grep -q '^ssw vt102=on' "$E2E_TMP/home/QXV.DAT" || { echo "FAIL the sample phone book no longer turns vt102 on"; exit 1; }
e2e_start "cd $E2E_TMP/home && QXHOME=$E2E_TMP/home $program -ptelnet:127.0.0.1:$port"
e2e_wait_for 'tn$' 20 || { echo "FAIL no shell prompt"; e2e_pane; exit 1; }

# Our 24 host rows; tmux's pane. With -e: the renditions, each run named
# by its whole rendition.
looks() { if [ "${1:-}" = -e ]; then python3 "$E2E_LIB/renditions.py"; else cat; fi; }
ours() { tm capture-pane -p "$@" -t e2e | head -24 | looks "$@"; }
ref() { tm capture-pane -p "$@" -t ref | looks "$@"; }
ours_are() { [ "$(ours)" = "$1" ]; }
ref_shows() { ref | grep -qF -- "$1"; }
# Until tmux's pane stays the same for a third of a second.
ref_settle() {
  local before now since
  before=$(ref -e)
  since=$(e2e_ms)
  while [ $(($(e2e_ms) - since)) -lt 330 ]; do
    sleep 0.05
    now=$(ref -e)
    [ "$now" = "$before" ] || { before=$now; since=$(e2e_ms); }
  done
}
# ref_start COMMAND TEXT: COMMAND in tmux's 80x24 pane in the same folder
# and environment, until it shows TEXT and is still.
ref_start() {
  tm kill-session -t ref 2>/dev/null || true
  tm new-session -d -x 80 -y 24 -s ref -c "$files" "$(printf '%q ' "${host_env[@]}") $1"
  e2e_until 20 ref_shows "$2" || { e2e_fail "tmux's pane never showed $2"; ref; }
  ref_settle
}
# same NAME: once our rows show what tmux's pane showed (kept in want and
# want_e), their text and renditions are checked.
same() {
  e2e_until 20 ours_are "$want" || true
  e2e_settle 5 || true
  e2e_check "$1: text" "$want" "$(ours)"
  e2e_check "$1: renditions" "$want_e" "$(ours -e)"
}
keep_ref() { want=$(ref) want_e=$(ref -e); }
# type COMMAND: a command line to the host's shell, once the last one is done.
prompt_last() { ours | grep -v '^$' | tail -1 | grep -qx 'tn\$ *'; }
type_line() {
  e2e_until 20 prompt_last || { e2e_fail "no prompt before: $1"; ours | tail -4; }
  e2e_keys "$1" Enter
}

type_line "clear; stty size"
e2e_until 20 e2e_shows_matching '^[0-9]+ [0-9]+ *$' || true
e2e_check "the size the host is told" "24 80" "$(ours | grep -E '^[0-9]+ [0-9]+ *$' | sed 's/ *$//')"

# less: its first page, and the next one after Space.
ref_start "less numbers.txt" "line 23 of"
keep_ref
type_line "less numbers.txt"
same "less, first page"
tm send-keys -t ref Space
e2e_until 20 ref_shows "line 46 of" || e2e_fail "less in tmux never turned the page"
ref_settle
keep_ref
e2e_keys Space
same "less, second page"
tm send-keys -t ref q
e2e_keys q

# vim: the file, then the last character of row 3 replaced. vim keeps a swap
# file beside the file: tmux's vim ends before ours starts.
ref_start "vim -u NONE table.txt" '"table.txt"'
keep_ref
tm send-keys -t ref '3G$rX'
e2e_until 20 ref_shows "ДЖX" || e2e_fail "vim in tmux never replaced the character"
ref_settle
want_x=$(ref) want_x_e=$(ref -e)
tm send-keys -t ref ':q!' Enter
e2e_until 20 e2e_not test -e "$files/.table.txt.swp" || e2e_fail "vim in tmux left its swap file"
type_line "vim -u NONE table.txt"
same "vim"
e2e_keys '3G$rX'
want=$want_x want_e=$want_x_e
same "vim, 3G\$rX"
e2e_keys ':q!' Enter

# man ls, its first page.
if man -w ls >/dev/null 2>&1; then
  ref_start "man ls" "Manual page ls(1)"
  keep_ref
  type_line "man ls"
  same "man ls"
  e2e_keys q
  tm send-keys -t ref q
else
  echo "skipped man ls: the ls manual page is not installed"
fi

# top: the rows a refresh keeps are compared. The five summary rows with
# their figures masked (the clock, the counts and the loads differ between
# two tops and between refreshes), the empty row and the column header in
# full, and below it a process on each row (which ones, and their figures,
# change). A lost or doubled header row shows here.
top_shape() {
  awk 'NR <= 5 { gsub(/[0-9]+([.:][0-9]+)*/, "#"); gsub(/ +/, " "); print; next }
       NR <= 7 { print; next }
       /^ *[0-9]+ +[^ ]+ +/ { print "(a process)"; next }
       { print }'
}
top_clock() { "$1" | head -1 | grep -oE '[0-9]+:[0-9]+:[0-9]+' || true; }
# clock_moved PANE CLOCK: top in PANE shows another time than CLOCK.
clock_moved() { [ "$(top_clock "$1")" != "$2" ]; }
shape_is() { [ "$(ours | top_shape)" = "$1" ]; }
ref_start "top -d 1" "PID USER"
first=$(top_clock ref)
e2e_until 20 clock_moved ref "$first" || e2e_fail "top in tmux never refreshed"
want_shape=$(ref | top_shape)
tm send-keys -t ref q
type_line "top -d 1"
e2e_until 20 e2e_shows "PID USER" || e2e_fail "top never started"
first=$(top_clock ours)
e2e_until 20 clock_moved ours "$first" || e2e_fail "top never refreshed"
e2e_until 20 shape_is "$want_shape" || true
e2e_check "top, refreshed" "$want_shape" "$(ours | top_shape)"
e2e_keys q

# The 20-row mode: BS in the command menu; the host is told 19 rows.
e2e_until 20 prompt_last || true
e2e_keys Escape
e2e_wait_for "[ESC]:" 10 || e2e_check "the command menu" shown "$(e2e_pane | tail -5)"
e2e_keys BSpace
e2e_until 10 e2e_row_shows 19 "電話" || e2e_check "20 rows" "電話" "$(e2e_row 19)"
e2e_keys Escape
e2e_wait_gone "[ESC]:" 10 || e2e_check "the menu closed" closed "$(e2e_pane | tail -5)"
e2e_keys "clear; stty size" Enter
e2e_until 20 e2e_shows_matching '^[0-9]+ [0-9]+ *$' || true
e2e_check "the size the host is told in 20 rows" "19 80" "$(e2e_pane | grep -E '^[0-9]+ [0-9]+ *$' | sed 's/ *$//')"
e2e_keys "exit" Enter
e2e_finish
