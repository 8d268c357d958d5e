#!/usr/bin/env bash
# Text upload with the real binary against real line-oriented hosts: a few
# kilobytes of Japanese text folded at a width. Under JIS, a program on
# exec: reads each line with `read`, keeps it and answers with its echo and
# a prompt, which waitchar awaits (f·3 starts it); under EUC, a
# shell runs `cat > file` and the pty's own echo confirms each line (the
# sendtext command at the batch prompt starts it). Each file the host wrote,
# decoded by iconv, is the folded text; the summary line shows the count.
source "$(dirname "$0")/lib/harness.bash"
tarnwick=$(realpath "$1")
home="$E2E_TMP/home"
mkdir -p "$home"

# The text (Shift-JIS, CR LF) and, for each width, the lines folded as the
# kinsoku rule wants them (UTF-8, LF): the rule written again here, on the
# Shift-JIS bytes, with the default set of characters that may not begin a
# line.
cat > "$E2E_TMP/make_text.py" <<'PY'
import random, sys
home, widths = sys.argv[1], [int(w) for w in sys.argv[2:]]
words = ["東京", "大阪", "電話", "回線", "通信", "漢字", "文書", "送信", "ファイル", "ホスト",
         "です", "ます", "した", "ように", "しょう", "ちょっと", "ぎゅっと", "ニュース", "メール",
         "、", "。", "「", "」", "ー", "ゃ", "っ", "ょ", "・", "！", "？", "（", "）",
         "BBS", "2400bps", "PC-9801", " ", "ok.", "A,B", "x"]
rnd = random.Random(9801)
lines = []
for n in range(90):
    length = rnd.choice([0, 5, 12, 30, 39, 40, 41, 44, 60, 79, 100, 140])
    s = ""
    while len(s.encode("shift_jis")) < length:
        s += rnd.choice(words)
    lines.append(s)
with open(f"{home}/up.txt", "wb") as f:
    f.write("".join(l + "\r\n" for l in lines).encode("shift_jis"))

kinsoku = ".,!?;:-)}]" + "､｡･ｰ｣ｧｨｩｪｫｯｬｭｮﾝﾞﾟ" + "\r\n" + \
    "’”．，！？；：）｝］、。・ー」ぁぃぅぇぉっゃゅょんァィゥェォッャュョン"
for width in widths:
    out = []
    for line in lines:
        cur = b""
        for c in line + "\n":
            b = c.encode("shift_jis")
            if len(cur) >= width and not (c in kinsoku and len(cur) < width + 4):
                out.append(cur + b"\n")  # c begins the next line
                cur = b""
            cur += b
            if c == "\n":
                out.append(cur)
    with open(f"{home}/folded{width}.txt", "w", encoding="utf-8") as f:
        f.write("".join(o.decode("shift_jis") for o in out))
    # Every folded line is shorter than 80 columns: one screen line each.
    print(len(out))
PY
counts=($(python3 "$E2E_TMP/make_text.py" "$home" 40 36))
[ "$(stat -c %s "$home/up.txt")" -gt 4000 ] || e2e_check "a text of some kilobytes" "> 4000 bytes" "$(stat -c %s "$home/up.txt")"

# The host of the first run: no tty echo; each line it reads is kept and
# echoed with a prompt.
cat > "$home/echo_host.sh" <<'SH'
stty -echo
printf 'ready> '
while IFS= read -r l; do
  printf '%s\n' "$l" >> host_jis.txt
  printf '%s\r\n> ' "$l"
done
SH

# until_decoded FILE CODE EXPECTED SECONDS: waits until the host's file,
# decoded by iconv, is the expected text (or the time is up); then the diff.
decoded_is() { [ -f "$1" ] && iconv -f "$2" -t UTF-8 "$1" 2>/dev/null | cmp -s - "$3"; }
until_decoded() {
  e2e_until "$4" decoded_is "$1" "$2" "$3" || true
  [ -f "$1" ] || { echo "no file $1"; return; }
  iconv -f "$2" -t UTF-8 "$1" | diff - "$3" | head -5
}

batch_line() {  # the menu's batch prompt, one line, back to the terminal
  e2e_keys Escape
  e2e_wait_for "[ESC]:" || e2e_check "menu" shown "$(e2e_pane)"
  e2e_keys B
  e2e_wait_for "batch>" || e2e_check "batch prompt" shown "$(e2e_pane)"
  local l
  for l in "$@"; do e2e_keys -l "$l"; e2e_keys Enter; done
}

# --- JIS against the reading host, started by f·3 ---
e2e_start "cd $home && QXHOME=$home $tarnwick '-pexec:sh echo_host.sh'"
e2e_wait_for "ready>" || { echo "FAIL the host's prompt never appeared"; e2e_pane; exit 1; }
batch_line "set novice=off" "set skanji=JIS" "set rkanji=JIS" 'set waitchar="> "'
e2e_keys Escape  # leaves the batch prompt for the menu's "*"
e2e_until 5 e2e_menu_prompt || e2e_check "back in the menu" "*" "$(e2e_pane | head -12)"
e2e_keys Escape  # and the menu for the terminal, where f·3 is the upload key
e2e_wait_gone "[ESC]:" || e2e_check "back in the terminal" menu-gone "$(e2e_pane)"
e2e_keys F3
e2e_wait_for "JIS: File [Wrap]" || e2e_check "the send prompt names the send code" shown "$(e2e_pane)"
e2e_keys -l "up.txt 40"
e2e_keys Enter
e2e_check "JIS: the host's file decoded is the folded text" "" \
  "$(until_decoded "$home/host_jis.txt" ISO-2022-JP "$home/folded40.txt" 60)"
e2e_wait_for "転送行数 ${counts[0]}," 10 || e2e_check "JIS summary" "[ 転送行数 ${counts[0]}, ...]" "$(e2e_pane | tail -5)"
e2e_check "JIS: the kanji went in JIS" "yes" "$(grep -q $'\e\\$B' "$home/host_jis.txt" && echo yes)"

# --- EUC into `cat > file` on a real shell, started by sendtext ---
e2e_start "cd $home && QXHOME=$home $tarnwick '-pexec:PS1=\"host\$ \" sh -i'"
e2e_wait_for 'host$' || { echo "FAIL the shell's prompt never appeared"; e2e_pane; exit 1; }
e2e_keys -l "cat > host_euc.txt"
e2e_keys Enter
e2e_until 5 test -e "$home/host_euc.txt" || e2e_check "the host's cat started" yes no
batch_line "set novice=off" "set skanji=EUC" "set rkanji=EUC" "sendtext up.txt 36"
e2e_check "EUC: the host's file decoded is the folded text" "" \
  "$(until_decoded "$home/host_euc.txt" EUC-JP "$home/folded36.txt" 60)"
e2e_wait_for "転送行数 ${counts[1]}," 10 || e2e_check "EUC summary" "[ 転送行数 ${counts[1]}, ...]" "$(e2e_pane | tail -5)"

# --- a missing file, given at the menu's T, is said on the message line ---
e2e_keys Escape  # from the batch prompt to the menu
e2e_until 5 e2e_menu_prompt || e2e_check "back in the menu" "*" "$(e2e_pane | head -12)"
e2e_keys T
e2e_wait_for "EUC: File [Wrap]" || e2e_check "the send prompt" shown "$(e2e_pane)"
e2e_keys -l "nosuch.txt"
e2e_keys Enter
e2e_wait_for "文書ファイルが見つかりません" 5 || e2e_check "missing file" "文書ファイルが見つかりません" "$(e2e_pane | tail -5)"
e2e_finish
