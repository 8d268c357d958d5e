#!/bin/sh
# Builds share/QXV.HLP (Shift-JIS, CR LF) from its UTF-8 source.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
iconv -f UTF-8 -t CP932 "$root/tools/help/QXV.HLP.utf8" | sed 's/$/\r/' >"$root/share/QXV.HLP.tmp"
mv "$root/share/QXV.HLP.tmp" "$root/share/QXV.HLP"
