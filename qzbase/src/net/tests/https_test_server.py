#!/usr/bin/env python3
"""HTTPS server for the client tests, on 127.0.0.1 with a port chosen by the system.

Prints "PORT <n>" once it listens and serves until its standard input closes (the test that
started it ended) or it is terminated. Routes:
  /hello          200 with a short body and a custom header
  /echo           200, body "<METHOD>:<request body>"
  /headers        200, the request's header lines as body
  /slow           waits 10 s, then 200
  /stream         a long body sent in small pieces with pauses
  /redirect       302 to https://127.0.0.1:<port>/hello
  /redirect-http  302 to http://127.0.0.1:<port>/hello
  anything else   404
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

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def route(self, method):
        body = self.request_body()
        port = self.server.server_address[1]
        if self.path == "/hello":
            self.reply(200, b"hello world", [("X-Test", "yes")])
        elif self.path == "/echo":
            self.reply(200, method.encode() + b":" + body)
        elif self.path == "/headers":
            lines = "".join("%s: %s\n" % item for item in self.headers.items())
            self.reply(200, lines.encode())
        elif self.path == "/slow":
            time.sleep(10)
            self.reply(200, b"late")
        elif self.path == "/stream":
            self.send_response(200)
            self.send_header("Content-Length", str(1024 * 3000))
            self.end_headers()
            try:
                for _ in range(3000):
                    self.wfile.write(b"x" * 1024)
                    self.wfile.flush()
                    time.sleep(0.01)
            except OSError:
                pass
        elif self.path == "/redirect":
            self.reply(302, b"", [("Location", "https://127.0.0.1:%d/hello" % port)])
        elif self.path == "/redirect-http":
            self.reply(302, b"", [("Location", "http://127.0.0.1:%d/hello" % port)])
        else:
            self.reply(404, b"not found")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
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
