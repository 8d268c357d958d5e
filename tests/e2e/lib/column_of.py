# Reads one pane row on stdin and prints the display column where the text
# given as argument starts (wide characters count two), or -1.
import sys
import unicodedata

row = sys.stdin.read().rstrip("\n")
needle = sys.argv[1]
i = row.find(needle)
if i < 0:
    print(-1)
else:
    print(sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in row[:i]))
