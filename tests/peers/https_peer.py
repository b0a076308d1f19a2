#!/usr/bin/python3
"""HTTPS server for the tests, standing in for the Graph API (and any other
web host): a test CA signs its certificate for 127.0.0.1 and localhost, and
it records the raw bytes of every request.

A request's path may begin with /<tag>/<answer>/ to pick how it is answered
and where it is recorded, so tests running in parallel keep apart:
  answer  200 | 400 | 500 | stall   (stall: read the request, never answer)
  tag     any name; requests are stored as requests/<tag>/<n>.bin
Other paths are answered 200 and recorded under requests/_/.

State folder (first argument): ca.pem (the test CA, tests trust it), port.
"""
import json
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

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


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.settimeout(120)
        data = b""
        try:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(65536)
                if not chunk:
                    return
                data += chunk
            head, _, rest = data.partition(b"\r\n\r\n")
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
            path = head.split(b"\r\n")[0].split(b" ")[1].decode("latin-1")
            parts = path.split("/")
            tag, answer = "_", "200"
            if len(parts) > 3 and parts[2] in ("200", "400", "500", "stall"):
                tag, answer = parts[1], parts[2]
            self.server.record(tag, raw)
            if answer == "stall":
                while conn.recv(65536):
                    pass
                return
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

    def record(self, tag, raw):
        folder = os.path.join(self.folder, "requests", tag)
        with self.lock:
            os.makedirs(folder, exist_ok=True)
            n = len([f for f in os.listdir(folder) if f.endswith(".bin")]) + 1
            path = os.path.join(folder, "%06d" % n)
            with open(path + ".tmp", "wb") as f:
                f.write(raw)
            os.rename(path + ".tmp", path + ".bin")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cert, key = make_certs(folder)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    server = Server(folder, ctx)
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
