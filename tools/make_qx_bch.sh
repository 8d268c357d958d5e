#!/bin/sh
# Builds share/QX.BCH (Shift-JIS, CR LF) from its UTF-8 source.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
iconv -f UTF-8 -t CP932 "$root/tools/batch/QX.BCH.utf8" | sed 's/$/\r/' >"$root/share/QX.BCH.tmp"
mv "$root/share/QX.BCH.tmp" "$root/share/QX.BCH"
