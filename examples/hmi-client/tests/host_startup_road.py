#!/usr/bin/python3
"""Starts the host with the shipped configuration on a free loopback port, walks the example
client's start-up road against it (served interfaces, StateOfOperation with forceSend,
Initialize, STARTED, GetVersion with its token), then stops the host with SIGTERM and expects it
to exit cleanly.

    host_startup_road.py <qz_host> <qz_vorel.ini> <hmi_client.py> [client command...]

The client command defaults to "startup".

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, host_process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if host_process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def main():
    host, config, client = sys.argv[1:4]
    port = free_port()
    with tempfile.TemporaryFile(mode="w+") as log:
        process = subprocess.Popen(
            [host, "--config+=" + config, "--interface.json_port=%d" % port],
            stdout=log, stderr=subprocess.STDOUT)
        try:
            if not wait_for_port(port, process, 30):
                raise SystemExit("the host did not serve port %d" % port)
            command = sys.argv[4:] or ["startup"]
            road = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                  timeout=60)
            if road.returncode != 0:
                raise SystemExit("the client's %s failed (%d)" % (command[0], road.returncode))
        except BaseException:
            process.kill()
            process.wait()
            log.seek(0)
            sys.stderr.write(log.read()[-8000:])
            raise
        process.send_signal(signal.SIGTERM)
        try:
            status = process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            raise SystemExit("the host did not stop on SIGTERM")
        if status != 0:
            log.seek(0)
            sys.stderr.write(log.read()[-8000:])
            raise SystemExit("the host exited with %d" % status)
    print("host served the start-up road and stopped cleanly")


if __name__ == "__main__":
    main()
