#!/usr/bin/env python3
"""Stand-in for the online traffic service, on 127.0.0.1 over TLS, driven by files in --dir.

A request to /a/b?q is stored as <dir>/a_b.request (body), .query and .headers and answered
with <dir>/a_b.reply and the status in <dir>/a_b.status (200 when absent); without a reply file
the answer is 404. /slow waits 10 s; /redirect-http and /redirect-https send 302 to
/getmessages over http or https. Prints "PORT <n>" and serves until standard input closes.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.route()

    def do_POST(self):
        self.route()

    def route(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path, _, query = self.path.partition("?")
        port = self.server.server_address[1]
        if path == "/slow":
            time.sleep(10)
            self.reply(200, b"late")
            return
        if path.startswith("/redirect-"):
            scheme = path[len("/redirect-"):]
            self.reply(302, b"", [("Location", "%s://127.0.0.1:%d/getmessages" % (scheme, port))])
            return
        base = os.path.join(self.server.files, path.strip("/").replace("/", "_"))
        for suffix, data in ((".request", body), (".query", query.encode()),
                             (".headers", "".join("%s: %s\n" % h for h in self.headers.items()).encode()),
                             (".method", self.command.encode())):
            with open(base + suffix + ".tmp", "wb") as out:
                out.write(data)
            os.replace(base + suffix + ".tmp", base + suffix)
        try:
            with open(base + ".reply", "rb") as source:
                answer = source.read()
        except OSError:
            self.reply(404, b"not found")
            return
        status = 200
        if os.path.exists(base + ".status"):
            with open(base + ".status") as source:
                status = int(source.read().strip())
        self.reply(status, answer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.files = args.dir
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    def end_with_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=end_with_parent, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
