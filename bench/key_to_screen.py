#!/usr/bin/python3
"""key_to_screen.py [--build DIR] [--rounds R] [--keys N] [--programs P,...]

Key-to-screen time of Tarnwick against picocom on the same kind of line: a pty
whose host (this script) echoes every byte at once. Each program runs in an
80x25 tmux pane; a tmux control-mode client types a key into the pane
(send-keys) and reports the pane's output (%output), so the time from typing
the key to the pane showing the host's echo is taken without polling the
pane. Also noted: the time from typing to the host's read (key to line).
Rounds are interleaved (every program once per round); medians over all keys,
the ratio to picocom, and the load average before and after.
With TW_BASE=other-build-dir the program "base" is that build's Tarnwick.
Python stdlib + tmux.
"""
import argparse, os, queue, random, select, shutil, statistics, subprocess, sys, tempfile
import threading, time, tty

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def connected(fd):
    p = select.poll()
    p.register(fd, select.POLLIN)
    return not any(ev & select.POLLHUP for _, ev in p.poll(0))


def command_for(prog, build, home):
    if prog == "tarnwick":
        return f"cd {home} && QXHOME={home} exec {build}/tarnwick -s115200 -p{{LINE}}"
    if prog == "base":  # another build's Tarnwick, for a before-and-after comparison
        return f"cd {home} && QXHOME={home} exec {os.environ['TW_BASE']}/tarnwick -s115200 -p{{LINE}}"
    if prog == "picocom":
        return "exec picocom -q -b 115200 --noreset --nolock {LINE}"
    sys.exit(f"unknown program {prog}")


class Echo(threading.Thread):
    """The host: echoes what it reads, noting when each byte came."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd, self.seen, self.echoed, self.stop = fd, {}, {}, False

    def run(self):
        while not self.stop:
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if not r:
                continue
            try:
                b = os.read(self.fd, 4096)
            except OSError:
                return
            now = time.monotonic()
            for c in b.decode("latin-1"):
                self.seen.setdefault(c, now)
            os.write(self.fd, b)
            now = time.monotonic()
            for c in b.decode("latin-1"):
                self.echoed.setdefault(c, now)


def one_session(prog, cmd, keys, settle):
    """Per key: (key to screen, key to line) in microseconds."""
    m, s = os.openpty()
    tty.setraw(s)
    line = os.ttyname(s)
    os.close(s)
    sock = f"tw-k2s-{os.getpid()}-{prog}"
    T = ["tmux", "-L", sock, "-f", "/dev/null"]
    subprocess.run(T + ["new-session", "-d", "-s", "k", "-x", "80", "-y", "25",
                        "sh -c '" + cmd.replace("{LINE}", line) + "'"], check=True)
    subprocess.run(T + ["set", "-g", "status", "off"], check=True)
    ctl = None
    try:
        t0 = time.monotonic()
        while not connected(m):
            if time.monotonic() - t0 > 20:
                sys.exit(f"{prog}: the program never opened the line")
            time.sleep(0.02)
        end = time.monotonic() + settle
        while time.monotonic() < end:  # what the program sends at start
            if select.select([m], [], [], 0.05)[0]:
                os.read(m, 65536)
        echo = Echo(m)
        echo.start()
        ctl = subprocess.Popen(T + ["-C", "attach", "-t", "k"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, bufsize=0)
        out = queue.Queue()

        def read_ctl():
            for raw in ctl.stdout:
                if raw.startswith(b"%output "):
                    out.put((time.monotonic(), raw.split(b" ", 2)[2]))
        threading.Thread(target=read_ctl, daemon=True).start()
        ctl.stdin.write(b"refresh-client -C 80x25\n")
        time.sleep(0.5)
        results = []
        for i in range(keys):
            ch = LETTERS[i % len(LETTERS)]
            echo.seen.pop(ch, None)
            echo.echoed.pop(ch, None)
            while not out.empty():
                out.get_nowait()
            t_key = time.monotonic()
            ctl.stdin.write(f"send-keys -t k -l {ch}\n".encode())
            deadline = t_key + 2
            shown = None
            while shown is None and time.monotonic() < deadline:
                try:
                    t, data = out.get(timeout=deadline - time.monotonic())
                except queue.Empty:
                    break
                # Only what the pane shows after the host's echo counts.
                if ch in echo.echoed and t >= echo.echoed[ch] and ch.encode() in data:
                    shown = t
            if shown is None or ch not in echo.seen:
                print(f"{prog}: key {ch!r} not seen back", file=sys.stderr)
            else:
                results.append(((shown - t_key) * 1e6, (echo.seen[ch] - t_key) * 1e6))
            time.sleep(random.uniform(0.02, 0.06))  # off any frame rhythm
        echo.stop = True
        return results
    finally:
        if ctl:
            ctl.stdin.close()
            ctl.wait(timeout=5)
        subprocess.run(T + ["kill-server"], capture_output=True)
        os.close(m)


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--keys", type=int, default=40)
    ap.add_argument("--programs", default="tarnwick,picocom")
    ap.add_argument("--settle", type=float, default=2.0)
    a = ap.parse_args()
    build = os.path.realpath(a.build)
    home = tempfile.mkdtemp(prefix="tw-k2s-")
    try:
        with open(os.path.join(home, "QXV.DAT"), "w") as f:
            f.write("bench,115200\r\n#\r\n")
        progs = a.programs.split(",")
        screen = {p: [] for p in progs}
        line = {p: [] for p in progs}
        print(f"load before: {load()}")
        for r in range(a.rounds):
            for p in progs:
                res = one_session(p, command_for(p, build, home), a.keys, a.settle)
                screen[p] += [x for x, _ in res]
                line[p] += [y for _, y in res]
                print(f"round {r + 1} {p}: key to screen median {statistics.median([x for x, _ in res]):.0f} us "
                      f"({len(res)} keys), load {load()}")
        print(f"load after: {load()}")
        for p in progs:
            s = sorted(screen[p])
            print(f"{p}: key to screen median {statistics.median(s):.0f} us, 90th {s[int(len(s) * 0.9)]:.0f} us, "
                  f"key to line median {statistics.median(line[p]):.0f} us over {len(s)} keys")
        if "picocom" in screen:
            q = statistics.median(screen["picocom"])
            for p in progs:
                if p != "picocom":
                    print(f"key to screen {p}/picocom {statistics.median(screen[p]) / q:.2f}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
