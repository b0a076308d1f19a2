#!/usr/bin/python3
"""SMTP server for the tests: aiosmtpd with implicit TLS on one port and
STARTTLS on another, a self-signed certificate made at start, and a fixed
login. Every accepted message is stored with its envelope.

State folder layout (the folder is the first argument):
  cert.pem, key.pem   the certificate (tests trust cert.pem)
  port                the implicit-TLS port
  starttls_port       the plain port that offers STARTTLS
  mail/<n>.eml        the message bytes exactly as received
  mail/<n>.json       {"mail_from": ..., "rcpt_tos": [...], "auth": user}
Options: --port N (implicit-TLS port; 0 = pick a free one).
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

USER = b"brisola"
PASSWORD = b"peer-secret"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_cert(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    if not os.path.exists(cert):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", key, "-out", cert, "-days", "3", "-subj", "/CN=127.0.0.1",
             "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
             "-addext", "basicConstraints=critical,CA:TRUE"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Store:
    def __init__(self, folder):
        self.folder = os.path.join(folder, "mail")
        os.makedirs(self.folder, exist_ok=True)
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            n = len([f for f in os.listdir(self.folder) if f.endswith(".eml")]) + 1
            base = os.path.join(self.folder, "%06d" % n)
            with open(base + ".tmp", "wb") as f:
                f.write(envelope.original_content)
            meta = {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                    "auth": session.auth_data.login.decode() if getattr(session.auth_data, "login", None) else None}
            with open(base + ".json", "w") as f:
                json.dump(meta, f)
            os.rename(base + ".tmp", base + ".eml")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    if getattr(auth_data, "login", None) == USER and getattr(auth_data, "password", None) == PASSWORD:
        return AuthResult(success=True, auth_data=auth_data)
    return AuthResult(success=False, handled=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    cert, key = make_cert(args.folder)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    store = Store(args.folder)
    port = args.port or free_port()
    tls = Controller(store, hostname="127.0.0.1", port=port, ssl_context=ctx,
                     authenticator=authenticator, auth_require_tls=False, decode_data=False)
    tls.start()
    plain_port = free_port()
    plain = Controller(store, hostname="127.0.0.1", port=plain_port, tls_context=ctx,
                       authenticator=authenticator, auth_require_tls=True, decode_data=False)
    plain.start()
    for name, value in (("starttls_port", plain_port), ("port", port)):
        with open(os.path.join(args.folder, name + ".tmp"), "w") as f:
            f.write(str(value))
        os.rename(os.path.join(args.folder, name + ".tmp"), os.path.join(args.folder, name))
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass
    finally:
        tls.stop()
        plain.stop()


if __name__ == "__main__":
    sys.exit(main())
