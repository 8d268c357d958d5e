#!/usr/bin/env bash
# Function-key macros in the real program: fkey typed at the batch> prompt
# gives f·4 a label, which the bottom row shows at once, and a macro; F4
# sends the macro's text to an exec: host that shows every byte in hex;
# CTRL+SHIFT macros defined with mkey are reached by the sequences xterm and
# kitty-style terminals send; the menu's I shows the banner and the system
# information again.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
home="$E2E_TMP/home"
mkdir -p "$home"
printf '\r\n' > "$home/QXV.DAT"

cat > "$E2E_TMP/hex.py" <<'PY'
import os, sys, tty
tty.setraw(sys.stdin.fileno())
os.write(1, b"hex>\r\n")
while True:
    b = os.read(0, 1)
    if not b:
        break
    os.write(1, b"%02x" % b[0] + (b"\r\n" if b == b"\r" else b""))
PY

# The batch prompt waiting again after a line that begins with TEXT was taken.
batch_prompt_after() {
  case "$(e2e_pane | grep -B2 -F '[SS]' | head -2 | tr '\n' '|')" in
    "batch>$1"*"|batch>|") return 0 ;;
  esac
  return 1
}

e2e_start "cd $home && QXHOME=$home QXLINE='exec:python3 $E2E_TMP/hex.py' $tarnwick"
e2e_wait_for "hex>" 10 || { echo "FAIL the host never answered"; e2e_pane; exit 1; }

e2e_keys Escape
e2e_wait_for "*" || true
e2e_keys B
e2e_wait_for "batch>" || { e2e_check "batch prompt" shown "$(e2e_pane | head -12)"; e2e_finish; }
e2e_keys 'fkey 4,Echo,"@hello\r"' Enter
e2e_wait_row 24 Echo || true
e2e_check "label over f·4" 26 "$(e2e_column_of 24 Echo)"
e2e_keys 'mkey a,"@ab\r"' Enter 'mkey b,"@xy\r"' Enter
e2e_until 5 batch_prompt_after 'mkey b,' || e2e_check "macros defined" "batch>" "$(e2e_pane | head -12)"
e2e_keys Escape
e2e_until 5 e2e_menu_prompt || e2e_check "back in the menu" "*" "$(e2e_pane | head -12)"
e2e_keys Escape
e2e_wait_gone "Q:uit" || e2e_check "back in the terminal" menu-gone "$(e2e_pane)"

e2e_keys F4
e2e_wait_for "68656c6c6f0d" || e2e_check "F4 sends the macro's text" "68656c6c6f0d" "$(e2e_pane | grep -v '^ *$' | tail -3)"

# CTRL+SHIFT+A as xterm's modifyOtherKeys sends it and CTRL+SHIFT+B in the
# CSI u form run their macros; CTRL+A alone is sent to the host.
raw() { tm send-keys -t e2e -H $(printf '%s' "$1" | od -An -tx1); }
raw $'\e[27;6;65~'
e2e_wait_for "61620d" || e2e_check "CTRL+SHIFT+A (modifyOtherKeys)" "61620d" "$(e2e_pane | grep -v '^ *$' | tail -3)"
raw $'\e[66;6u'
e2e_wait_for "78790d" || e2e_check "CTRL+SHIFT+B (CSI u)" "78790d" "$(e2e_pane | grep -v '^ *$' | tail -3)"
e2e_keys C-a .
e2e_wait_for "012e" || e2e_check "CTRL+A goes to the host" "012e" "$(e2e_pane | grep -v '^ *$' | tail -3)"

# I: the banner and the system information below the command's echo.
e2e_keys Escape
e2e_wait_for "*" || true
e2e_keys I
e2e_wait_for "*I" || true
e2e_until 5 e2e_shows "ASM QXVDBG" || true
at=$(e2e_pane | grep -n '^\*I' | tail -1 | cut -d: -f1)
e2e_check "banner" "Tarnwick version" "$(e2e_pane | sed -n "$((at + 1))p" | cut -c1-16)"
line=$(e2e_pane | sed -n "$((at + 2))p" | sed 's/ *$//')
case "$line" in
  "coreleft = "[0-9]*"byte("[0-9]*"min), farcoreleft = "[0-9]*"byte.") ;;
  *) e2e_check "memory line" "coreleft = Nbyte(Nmin), farcoreleft = Nbyte." "$line" ;;
esac
e2e_check "feature line" "ASM QXVDBG VT100 SCRL RESUME DIAL EMS" "$(e2e_pane | sed -n "$((at + 3))p" | sed 's/ *$//')"

e2e_keys C-q
e2e_wait_dead || true
e2e_check "CTRL-Q ends the program" 1 "$(tm display -p -t e2e '#{pane_dead}')"
e2e_finish
