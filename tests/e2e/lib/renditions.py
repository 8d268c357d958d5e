"""Reads `tmux capture-pane -p -e` output and prints each row as runs of
text in one rendition, every run named by its whole rendition: tmux writes
only the changes, and where they fall depends on which cells a program
wrote (a blank written at a row's end makes tmux end the rendition there, a
cell never written does not), so two panes that look the same can differ in
the escapes. What is printed differs only where a cell's looks do."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
# Every number that ends a rendition, with the renditions it ends.
OFF = {22: ("bold", "dim"), 23: ("italic",), 24: ("underline",), 25: ("blink",),
       27: ("reverse",), 28: ("hidden",), 29: ("strike",)}
ON = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink", 7: "reverse",
      8: "hidden", 9: "strike"}


def apply(state, params):
    nums = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(nums):
        n = nums[i]
        if n == 0:
            state.clear()
        elif n in ON:
            state[ON[n]] = True
        elif n in OFF:
            for name in OFF[n]:
                state.pop(name, None)
        elif 30 <= n <= 37 or 90 <= n <= 97:
            state["fg"] = str(n)
        elif 40 <= n <= 47 or 100 <= n <= 107:
            state["bg"] = str(n)
        elif n in (39, 49):
            state.pop("fg" if n == 39 else "bg", None)
        elif n in (38, 48):
            width = 3 if i + 1 < len(nums) and nums[i + 1] == 5 else 5
            state["fg" if n == 38 else "bg"] = ":".join(map(str, nums[i:i + width]))
            i += width - 1
        i += 1


def main():
    state = {}
    for line in sys.stdin.read().split("\n"):
        runs = []
        at = 0
        for m in list(SGR.finditer(line)) + [None]:
            text = line[at:m.start() if m else len(line)]
            if text:
                name = ",".join(f"{k}={v}" if v is not True else k for k, v in sorted(state.items()))
                if runs and runs[-1][0] == name:
                    runs[-1][1] += text
                else:
                    runs.append([name, text])
            if m:
                apply(state, m.group(1))
                at = m.end()
        # A plain run is named too where it follows another ("[]").
        print("".join(f"[{name}]{text}" if name or i else text for i, (name, text) in enumerate(runs)))


main()
