#!/usr/bin/python3
"""HTTPS server for the tests, standing in for the Graph API (and any other
web host): a test CA signs its certificate for 127.0.0.1 and localhost, and
it records the raw bytes of every request.

A request's path may begin with /<tag>/<answer>/ to pick how it is answered
and where it is recorded, so tests running in parallel keep apart:
  answer  200 | 400 | 500 | stall | hold
          stall: read the whole request, never answer (the body was sent)
          hold: read the head only and nothing more until the test
          releases the tag (an empty file released/<tag>), the sender hangs
          up or a minute has passed, then drop the rest; never answer. A
          body larger than the loopback socket buffers (see
          peers::stuckBodySize) does not finish going out meanwhile.
          script: the test's own answers, from scripts/<tag>.json, a list of
          {"status": n, "body": text, "delay_ms": n, "match": text,
           "repeat": bool}; a request takes the first entry not yet used
          whose "match" (when given) occurs in its request line; an entry
          with "repeat" is never used up; with none left it gets 200 "{}".
  tag     any name; requests are stored as requests/<tag>/<n>.bin
Other paths are answered 200 and recorded under requests/_/.

The same peer serves, in plain HTTP on loopback (port in http_port), the
pages of the Facebook sign-in for the web view, which trusts only the
system's certificates. Paths /<tag>/<mode>/...:
  dialog/oauth   recorded; mode token: 302 to its redirect_uri plus
                 "#access_token=<token>&expires_in=3600" (token: "EAA" + tag
                 + "ZD9"); mode hop: first a page without a token that moves
                 on by itself to that redirect; mode never: a sign-in page
                 that never yields a token; mode closed: the connection is
                 closed unanswered
  connect/login_success.html, logout.php   a small page, recorded

State folder (first argument): ca.pem (the test CA, tests trust it), port,
http_port.
"""
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

ANSWERS = {
    "200": (200, "OK", b'{"id":"10150000000000001","post_id":"1_2"}'),
    "400": (400, "Bad Request",
            b'{"error":{"message":"Invalid OAuth access token.","type":"OAuthException","code":190}}'),
    "500": (500, "Internal Server Error",
            b'{"error":{"message":"An unexpected error has occurred.","type":"OAuthException","code":2}}'),
}


def make_certs(folder):
    ca, cakey = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca.key")
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    csr, ext = os.path.join(folder, "cert.csr"), os.path.join(folder, "cert.ext")
    quiet = {"check": True, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    subprocess.run(["openssl", "req", "-x509"] + ec + ["-keyout", cakey, "-out", ca, "-days", "3",
                    "-subj", "/CN=Brisola Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **quiet)
    subprocess.run(["openssl", "req", "-new"] + ec + ["-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], **quiet)
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", cakey,
                    "-CAcreateserial", "-out", cert, "-days", "3", "-extfile", ext], **quiet)
    return cert, key


def read_head(conn):
    """Reads until the end of the request's head; None when the peer left."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
    return data


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.settimeout(120)
        try:
            data = read_head(conn)
            if data is None:
                return
            head, _, rest = data.partition(b"\r\n\r\n")
            path = head.split(b"\r\n")[0].split(b" ")[1].decode("latin-1")
            parts = path.split("/")
            tag, answer = "_", "200"
            if len(parts) > 3 and parts[2] in ("200", "400", "500", "stall", "hold", "script"):
                tag, answer = parts[1], parts[2]
            if answer == "hold":
                self.server.record(tag, data)
                self.server.hold(conn, tag)
                return
            length = 0
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value.strip())
            while len(rest) < length:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                rest += chunk
            raw = head + b"\r\n\r\n" + rest
            self.server.record(tag, raw)
            if answer == "stall":
                while conn.recv(65536):
                    pass
                return
            if answer == "script":
                status, body, delay = self.server.scripted(tag, head.split(b"\r\n")[0].decode("latin-1"))
                reason = "Scripted"
                time.sleep(delay / 1000.0)
            else:
                status, reason, body = ANSWERS[answer]
            conn.sendall(b"HTTP/1.1 %d %s\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n" % (status, reason.encode(), len(body)) + body)
        except (OSError, ssl.SSLError, ValueError, IndexError):
            return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, folder, ctx):
        self.folder = folder
        self.ctx = ctx
        self.lock = threading.Lock()
        self.used = {}
        super().__init__(("127.0.0.1", 0), Handler)

    def get_request(self):
        sock, addr = self.socket.accept()
        return sock, addr

    def finish_request(self, request, client_address):
        try:
            request.settimeout(30)
            tls = self.ctx.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        self.RequestHandlerClass(tls, client_address, self)

    def scripted(self, tag, request_line):
        with self.lock:
            try:
                with open(os.path.join(self.folder, "scripts", tag + ".json")) as f:
                    entries = json.load(f)
            except (OSError, ValueError):
                entries = []
            used = self.used.setdefault(tag, set())
            for i, e in enumerate(entries):
                if i in used or e.get("match", "") not in request_line:
                    continue
                if not e.get("repeat"):
                    used.add(i)
                return (int(e.get("status", 200)), e.get("body", "").encode("utf-8"),
                        int(e.get("delay_ms", 0)))
        return 200, b"{}", 0

    def hold(self, conn, tag):
        """Reads nothing until the test releases tag, the sender hangs up or
        a minute has passed; then takes in the rest and drops it, so that
        neither side keeps megabytes buffered for a sender long gone (whose
        hang-up waits behind the body it could not send)."""
        released = os.path.join(self.folder, "released", tag)
        poller = select.poll()
        poller.register(conn.fileno(), select.POLLRDHUP)
        deadline = time.monotonic() + 60
        while not poller.poll(100) and not os.path.exists(released) and time.monotonic() < deadline:
            pass
        conn.settimeout(10)
        while conn.recv(65536):
            pass

    def record(self, tag, raw):
        folder = os.path.join(self.folder, "requests", tag)
        with self.lock:
            os.makedirs(folder, exist_ok=True)
            n = len([f for f in os.listdir(folder) if f.endswith(".bin")]) + 1
            path = os.path.join(folder, "%06d" % n)
            with open(path + ".tmp", "wb") as f:
                f.write(raw)
            os.rename(path + ".tmp", path + ".bin")


PAGE = b"<!DOCTYPE html><html><head><title>%s</title></head><body><p>%s</p></body></html>"
HOP = (b"<!DOCTYPE html><html><head><title>Sign in</title></head><body><p>One moment</p>"
       b"<script>setTimeout(function(){location.href=%s;},400);</script></body></html>")
SIGN_IN = (b"<!DOCTYPE html><html><head><title>Log in</title></head><body><form>"
           b"<input name=email placeholder=Email><input name=pass type=password>"
           b"<button type=button>Log In</button></form></body></html>")


class WebHandler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.settimeout(60)
        try:
            data = read_head(conn)
            if data is None:
                return
            head = data.partition(b"\r\n\r\n")[0]
            target = head.split(b"\r\n")[0].split(b" ")[1].decode("latin-1")
            path, _, query = target.partition("?")
            parts = path.split("/")
            if len(parts) < 4:
                return self.answer(conn, 404, "text/plain", b"not found")
            tag, mode, route = parts[1], parts[2], "/".join(parts[3:])
            if route == "favicon.ico":
                return self.answer(conn, 404, "text/plain", b"not found")
            self.server.peer.record(tag, data)
            if route == "dialog/oauth" and mode == "closed":
                return
            redirect = urllib.parse.parse_qs(query).get("redirect_uri", [""])[0]
            token_address = redirect + "#access_token=EAA%sZD9&expires_in=3600" % tag
            if route == "dialog/oauth" and mode == "token":
                return self.answer(conn, 302, "text/plain", b"", token_address)
            if route == "dialog/oauth" and mode == "hop":
                return self.answer(conn, 200, "text/html", HOP % json.dumps(token_address).encode())
            if route == "dialog/oauth":
                return self.answer(conn, 200, "text/html", SIGN_IN)
            if route in ("connect/login_success.html", "logout.php"):
                return self.answer(conn, 200, "text/html", PAGE % (b"Success", route.encode()))
            return self.answer(conn, 404, "text/plain", b"not found")
        except (OSError, ValueError, IndexError):
            return

    @staticmethod
    def answer(conn, status, ctype, body, location=None):
        reasons = {200: "OK", 302: "Found", 404: "Not Found"}
        head = "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n" % (
            status, reasons[status], ctype, len(body))
        if location:
            head += "Location: %s\r\n" % location
        conn.sendall(head.encode("latin-1") + b"\r\n" + body)


class WebServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, peer):
        self.peer = peer
        super().__init__(("127.0.0.1", 0), WebHandler)


def write_port(folder, name, port):
    with open(os.path.join(folder, name + ".tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(folder, name + ".tmp"), os.path.join(folder, name))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cert, key = make_certs(folder)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    server = Server(folder, ctx)
    web = WebServer(server)
    threading.Thread(target=web.serve_forever, daemon=True).start()
    write_port(folder, "http_port", web.server_address[1])
    # "port" last: the start script waits for it.
    write_port(folder, "port", server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
