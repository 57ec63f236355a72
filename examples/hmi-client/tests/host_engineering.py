#!/usr/bin/python3
"""The engineering menu through the host: with the engineering switch on, the example client
enters the menu, lists the main page, selects the geofence test and sees the entry's text turn
over, and runs a VICS debug command line, which is answered.

    host_engineering.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
    with tempfile.TemporaryDirectory() as state:
        port = free_port()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        with tempfile.TemporaryFile(mode="w+") as log:
            process = subprocess.Popen(
                [host, "--config+=" + config, "--interface.json_port=%d" % port,
                 "--engineering.enabled=true"],
                stdout=log, stderr=subprocess.STDOUT, env=environment)
            try:
                if not wait_for_port(port, process, 30):
                    raise SystemExit("the host did not serve port %d" % port)
                output = ""
                for command in (["startup"],
                                ["engineering", "--entry", "6",
                                 "--vics-command", "setIRConnectionStatus 1"]):
                    run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                         timeout=100, capture_output=True, text=True)
                    sys.stdout.write(run.stdout)
                    if run.returncode != 0:
                        sys.stderr.write(run.stderr)
                        raise SystemExit("%s failed (%d)" % (command, run.returncode))
                    output = run.stdout
                for line in ("menu: NAVIGATION (level 0)", "  0 Software version",
                             "  6 Test circular GeoFence (STAY IN)", "selected entry 6",
                             "  6 Test rectangular GeoFence (KEEP OUT)",
                             "  8 Deactivate NAV DLT logging",
                             'debug command answered: {"debugCommandResult": ""}'):
                    if line not in output:
                        raise SystemExit("the client did not report %r" % line)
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
    print("the engineering menu was listed and one entry changed")


if __name__ == "__main__":
    main()
