#!/usr/bin/python3
"""A web page in a real browser (headless Chromium) cannot drive the host: the page, served by
a local web server on another loopback port, opens the host's WebSocket and asks Lifecycle
GetVersion. The shipped configuration allows no page's origin, so the handshake is refused and
the host logs it. The same page from an origin the configuration allows is answered, which
shows that the page and the browser would reach the host otherwise.

    host_browser_origin.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets or chromium is missing (the test is then
skipped).
"""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)

BROWSER_BOUND = 60  # seconds for the browser to start, load the page and report

PAGE = """<!DOCTYPE html>
<html><head><title>page</title></head><body><script>
function report(what) {
  fetch("/report?" + encodeURIComponent(what)).catch(function () {});
}
var done = false;
try {
  var ws = new WebSocket("ws://127.0.0.1:%(port)d/");
  ws.onopen = function () {
    ws.send(JSON.stringify({type: "request", component: "PelliumBL",
                            method: "com.quellor.navigation.Lifecycle.GetVersion", token: 1}));
  };
  ws.onmessage = function (e) {
    if (!done) { done = true; report("answered " + e.data); }
  };
  ws.onclose = function (e) {
    if (!done) { done = true; report("closed " + e.code); }
  };
} catch (e) {
  report("failed " + e);
}
</script></body></html>
"""


class Site:
    """The page's web server on a loopback port of its own; it keeps what the page reported.
    The host's port is set once the host runs (the page is written when it is asked for)."""

    def __init__(self):
        self.host_port = 0
        self.reports = []
        self.reported = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path.startswith("/report?"):
                    site.reports.append(urllib.parse.unquote(self.path[len("/report?"):]))
                    site.reported.set()
                    body = b"ok"
                    kind = "text/plain"
                else:
                    body = (PAGE % {"port": site.host_port}).encode("utf-8")
                    kind = "text/html"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except (ProcessLookupError, PermissionError):
        return False


def show(browser, site):
    """The browser shows the page until it reported (or the bound passed); its report."""
    # The browser's helpers write to the profile until they are gone too: the browser runs in
    # a process group of its own, which is ended whole.
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        process = subprocess.Popen(
            [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--mute-audio", "--user-data-dir=" + profile, site.origin + "/"],
            # Killed, it leaves its scratch folders behind: they go with the profile.
            env={**os.environ, "TMPDIR": profile},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            site.reported.wait(BROWSER_BOUND)
        finally:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
            # Its helpers may take a moment longer to go.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and group_alive(process.pid):
                time.sleep(0.05)
    return site.reports[0] if site.reports else None


def visit(host, config, browser, allowed):
    """A host (allowing the page's origin or not) and the page shown to it: the page's report
    and the host's log."""
    site = Site()
    try:
        extra = ["--interface.json_allowed_origins=" + site.origin] if allowed else []
        with hosting.running_host(host, config, extra) as (_, port, log):
            site.host_port = port
            report = show(browser, site)
            text = hosting.read_log(log)
        return report, text
    finally:
        site.close()


def main():
    host, config = sys.argv[1:3]
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("chromium is not installed")
        sys.exit(77)
    began = time.monotonic()
    report, log = visit(host, config, browser, allowed=False)
    if report is None:
        raise SystemExit("the browser reported nothing within %d s" % BROWSER_BOUND)
    if not report.startswith("closed"):
        raise SystemExit("the page reached the host: %s" % report)
    if "refusing connection from a page of origin 'http://127.0.0.1:" not in log:
        sys.stderr.write(log[-4000:])
        raise SystemExit("the host did not log the refused page")
    print("refused: %s" % report)
    # The same page from an allowed origin is answered.
    report, _ = visit(host, config, browser, allowed=True)
    if report is None or not report.startswith("answered") or '"type":"result"' not in report:
        raise SystemExit("the page from an allowed origin was not answered: %s" % report)
    print("allowed: %s" % report[:120])
    print("ok in %.1f s" % (time.monotonic() - began))


if __name__ == "__main__":
    main()
