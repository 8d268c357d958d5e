# A host on 127.0.0.1 for the dialer's end-to-end tests: it prints its port
# (the second argument's, or one of the system's choice; 0 for that), then
# for each call asks "login: " (after the third argument's seconds, if any)
# and "Password: " and greets the caller.
import socket
import sys
import time

srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", int(sys.argv[2]) if len(sys.argv) > 2 else 0))
greet_after = float(sys.argv[3]) if len(sys.argv) > 3 else 0
srv.listen(4)
print(srv.getsockname()[1], flush=True)


def read_line(conn):
    """The next line that is not empty (a CR LF end gives no empty line)."""
    data = b""
    while True:
        b = conn.recv(1)
        if not b:
            return None
        if b in (b"\r", b"\n"):
            if data:
                return data.decode("ascii", "replace")
            continue
        data += b


while True:
    conn, _ = srv.accept()
    try:
        time.sleep(greet_after)
        conn.sendall(b"\r\nWelcome to the test host\r\nlogin: ")
        name = read_line(conn)
        conn.sendall(b"\r\nPassword: ")
        password = read_line(conn)
        if name and password == sys.argv[1]:
            conn.sendall(("\r\nHello %s, you are logged in.\r\n$ " % name).encode())
        else:
            conn.sendall(b"\r\nLogin incorrect\r\n")
        while conn.recv(1024):
            pass
    except OSError:
        pass
    conn.close()
