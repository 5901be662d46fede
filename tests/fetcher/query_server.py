#!/usr/bin/env python3
"""A loopback HTTP server with canned answers of the catalogue services.

The first path component chooses the answer (the rest of the path and the
query are ignored, so that a service setting such as 127.0.0.1:PORT/good
serves every query of that service):

  good      a region table: two header lines, data lines, [EOD]
  empty     the two header lines only
  damaged   a table with over-long fields, no [EOD] and a cut last line
  auth      401 with a request for credentials
  missing   404 with a body
  broken    500 with a body
  slow      waits 30 s before it answers
  endless   a 200 answer whose body never ends
  echo      the request's path and query as it arrived
  echoline  a region table whose one data line ends, after its 22 fields,
            with the request's path and query as it arrived
  junk      50 kB of bytes that are no table (the same bytes each time)
  page      a web page, as a portal in the way answers
  moved     302 to a relative target ("Location" written in lower case,
            ended by CR LF, with blanks around the value) that serves "good"
  moved2    302 to "moved" (a second redirect)
  away      302 to a non-web URL (ftp)
  here      302 to "good" of this server written out whole (http://127.0.0.1:port/...)
  elsewhere 302 to "good" of this server under another host name (localhost),
            which the client must not follow
  otherport 302 to "good" of a second server of the same host (127.0.0.1) at
            another port, which serves it, and which the client must not follow

It listens on 127.0.0.1 at a free port and prints the port on its first
line of output.  It ends when its standard input closes.
"""

import http.server
import os
import socketserver
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def fixture(name):
    with open(os.path.join(HERE, "answers", name), "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        kind = self.path.lstrip("/").split("/")[0].split("?")[0]
        try:
            if kind == "good":
                self.answer(200, fixture("good.txt"))
            elif kind == "empty":
                self.answer(200, fixture("empty.txt"))
            elif kind == "damaged":
                self.answer(200, fixture("damaged.txt"))
            elif kind == "echo":
                self.answer(200, self.path.encode("latin-1") + b"\n")
            elif kind == "echoline":
                header = fixture("empty.txt").split(b"\n")
                table = header[0] + b"\n" + header[1] + b"\n" + b"1\t" * 22 + self.path.encode("latin-1") + b"\n[EOD]\n"
                self.answer(200, table)
            elif kind == "junk":
                self.answer(200, bytes((i * 7919 + 13) % 256 for i in range(50000)))
            elif kind == "page":
                self.answer(200, b"<html>\n<head><title>Sign in</title></head>\n<body>Sign in to go on.</body>\n</html>\n")
            elif kind == "auth":
                self.answer(401, b"who are you\n", [("WWW-Authenticate", 'Basic realm="stars"')])
            elif kind == "missing":
                self.answer(404, b"no such query\n")
            elif kind == "broken":
                self.answer(500, b"the server broke\n")
            elif kind == "slow":
                time.sleep(30)
                self.answer(200, fixture("good.txt"))
            elif kind == "endless":
                self.send_response_only(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Connection", "close")
                self.end_headers()
                block = b"x" * 65536
                while True:
                    self.wfile.write(block)
            elif kind == "moved":
                # Written by hand: a lower-case name and blanks around the value.
                self.wfile.write(b"HTTP/1.1 302 Found\r\nlocation:   ../../good/cgi-bin/skyfetchquery.exe?x=1  \r\n"
                                 b"Content-Length: 0\r\nConnection: close\r\n\r\n")
            elif kind == "moved2":
                self.answer(302, b"", [("Location", "/moved/again")])
            elif kind == "away":
                self.answer(302, b"", [("Location", "ftp://127.0.0.1/good")])
            elif kind in ("here", "elsewhere"):
                host = "127.0.0.1" if kind == "here" else "localhost"
                port = self.server.server_address[1]
                self.answer(302, b"", [("Location", "http://%s:%d/good/x" % (host, port))])
            elif kind == "otherport":
                self.answer(302, b"", [("Location", "http://127.0.0.1:%d/good/x" % OTHER_PORT)])
            else:
                self.answer(404, b"unknown\n")
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


# The port of the second server, which "otherport" redirects to.
OTHER_PORT = 0


def main():
    global OTHER_PORT
    other = Server(("127.0.0.1", 0), Handler)
    OTHER_PORT = other.server_address[1]
    threading.Thread(target=other.serve_forever, daemon=True).start()
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
