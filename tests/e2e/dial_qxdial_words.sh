#!/usr/bin/env bash
# The sample dialer tools/qxdial takes its parameters as words of text: a
# number holding '*', '?' or '[' is dialled as it is written, whatever the
# current directory holds. It runs against a modem on a pseudo-terminal that
# answers every dial with BUSY, for one round.
set -euo pipefail
lib=$(cd "$(dirname "$0")/lib" && pwd)
qxdial=$(cd "$(dirname "$0")/../../tools" && pwd)/qxdial
tmp=$(mktemp -d)
trap 'kill $MODEM_PID 2>/dev/null || true; rm -rf "$tmp"' EXIT
fails=0

coproc MODEM { exec python3 -u "$lib/busy_modem.py" "$tmp/commands"; }
MODEM_PID=$MODEM_PID
read -r device <&"${MODEM[0]}"

# Files a glob of the numbers would match.
mkdir "$tmp/cwd"
touch "$tmp/cwd/p0120x5" "$tmp/cwd/pa" "$tmp/cwd/iX4Z"
rc=0
(cd "$tmp/cwd" && QXLINE=$device QXDIAL_TRIES=1 timeout 20 "$qxdial" "b2400 iX4* dDT p0120*5 p[ab] p? p w0 eQX.EXE -l3") \
  > "$tmp/out" 2>&1 || rc=$?

expected=$'ATX4*\nATDT0120*5\nATDT[ab]\nATDT?'
actual=$(cat "$tmp/commands")
if [ "$actual" != "$expected" ]; then
  echo "FAIL the modem got other commands"
  echo "  expected: $expected"
  echo "  actual:   $actual"
  fails=$((fails + 1))
fi
if [ "$rc" != 1 ] || ! grep -q "no answer after 1 rounds" "$tmp/out"; then
  echo "FAIL qxdial did not give up after its round (exit $rc)"
  cat "$tmp/out"
  fails=$((fails + 1))
fi
[ "$fails" = 0 ] && echo PASS
exit "$fails"
