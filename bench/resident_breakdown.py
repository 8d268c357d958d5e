#!/usr/bin/python3
"""resident_breakdown.py TARNWICK [--mb N] [--exec]

What Tarnwick keeps resident: runs it in an 80x25 tmux pane on a pty line (or on
exec: relaying that pty with --exec), and prints its resident pages by mapping
(/proc/PID/smaps: heap, stack, anonymous, the program, each library and data
file) once it has started and again after N MB of numbered 80-byte lines were
received, with VmHWM and VmRSS. Python stdlib + tmux.
"""
import argparse, collections, os, select, shlex, subprocess, sys, tempfile, time, tty


def smaps(pid):
    """Rss, Private_Dirty and Shared_Clean in kB, per mapping name."""
    rows = collections.OrderedDict()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if not head[0].endswith(":"):  # a mapping's first line
                path = head[5] if len(head) > 5 else "[anon]"
                perms = head[1]
                base = os.path.basename(path) if path.startswith("/") else path
                kind = "text" if "x" in perms else ("data" if "w" in perms else "ro")
                name = f"{base} {kind}" if path.startswith("/") else base
                rows.setdefault(name, collections.Counter())
            elif head[0] in ("Rss:", "Private_Dirty:", "Shared_Clean:", "Private_Clean:"):
                rows[name][head[0][:-1]] += int(head[1])
    return rows


def status(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def report(title, pid):
    rows = smaps(pid)
    print(f"{title}: VmRSS {status(pid, 'VmRSS')} kB, VmHWM {status(pid, 'VmHWM')} kB")
    print(f"  {'mapping':40} {'Rss':>6} {'PrivDirty':>9} {'PrivClean':>9} {'ShClean':>7}")
    total = collections.Counter()
    for name, c in sorted(rows.items(), key=lambda kv: -kv[1]["Rss"]):
        total.update(c)
        if c["Rss"]:
            print(f"  {name:40} {c['Rss']:6} {c['Private_Dirty']:9} {c['Private_Clean']:9} {c['Shared_Clean']:7}")
    print(f"  {'total':40} {total['Rss']:6} {total['Private_Dirty']:9} {total['Private_Clean']:9} {total['Shared_Clean']:7}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarnwick")
    ap.add_argument("--mb", type=float, default=50)
    ap.add_argument("--exec", action="store_true")
    a = ap.parse_args()
    m, s = os.openpty()
    tty.setraw(s)
    line = os.ttyname(s)
    os.close(s)
    # Non-blocking: a master can poll readable while its other side is being
    # opened again, and a blocking read would then wait for ever.
    os.set_blocking(m, False)
    home = tempfile.mkdtemp()
    with open(f"{home}/QXV.DAT", "w") as f:
        f.write("bench,115200\r\n#\r\n")
    port = f"-p{line}"
    if a.exec:
        port = f"-pexec:sh -c 'stty raw -echo <{line}; exec cat {line}'"
    cmd = f"cd {home} && QXHOME={home} exec {shlex.quote(os.path.realpath(a.tarnwick))} -s115200 {shlex.quote(port)}"
    T = ["tmux", "-L", f"mem-{os.getpid()}", "-f", "/dev/null"]
    subprocess.run(T + ["new-session", "-d", "-x", "80", "-y", "25", "exec sh -c " + shlex.quote(cmd)], check=True)
    try:
        pid = int(subprocess.run(T + ["display", "-p", "#{pane_pid}"], capture_output=True, text=True,
                                 check=True).stdout)
        end = time.time() + 3
        while time.time() < end:  # start-up; what it sends is read and dropped
            if select.select([m], [], [], 0.05)[0]:
                try:
                    os.read(m, 65536)
                except OSError:  # also BlockingIOError
                    pass
        report("after start-up", pid)
        body = "".join(chr(33 + (i % 94)) for i in range(78))
        text = "".join(f"{i:08d} {body[i % 94:] + body[:i % 94]}"[:78] + "\r\n" for i in range(100000))
        data = memoryview(text.encode())
        left = int(a.mb * 1048576)
        while left > 0:
            r, w, _ = select.select([m], [m], [], 1.0)
            if r:
                try:
                    os.read(m, 65536)
                except OSError:  # also BlockingIOError
                    pass
            if w:
                try:
                    left -= os.write(m, data[:min(65536, left)])
                except BlockingIOError:
                    pass
        time.sleep(2)
        report(f"after {a.mb:g} MB", pid)
    finally:
        subprocess.run(T + ["kill-server"], capture_output=True)


if __name__ == "__main__":
    sys.exit(main())
