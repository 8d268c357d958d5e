#!/usr/bin/env python3
"""A modem on a pseudo-terminal that is always busy: prints the device's path,
answers OK to every command and BUSY to every dial, and writes each command
line it got to the file named as its argument."""
import os
import pty
import sys
import tty

master, slave = pty.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
with open(sys.argv[1], "w", encoding="latin-1") as log:
    pending = b""
    while True:
        try:
            data = os.read(master, 1024)
        except OSError:
            break
        if not data:
            break
        pending += data
        while b"\r" in pending:
            line, pending = pending.split(b"\r", 1)
            line = line.strip(b"\n")
            if not line:
                continue
            log.write(line.decode("latin-1") + "\n")
            log.flush()
            os.write(master, b"\r\nBUSY\r\n" if line.upper().startswith(b"ATD") else b"\r\nOK\r\n")
