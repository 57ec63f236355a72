#!/usr/bin/python3
"""A map-data update through the host: with a medium folder holding "NaviUpdate" (its
METADATA.JSON and two packages), the example client walks the start-up road, points the update
at the medium, cancels the offer and is offered again, lists the available updates and installs
one of them with its progress signals to the end.

    host_update.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import json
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


def make_medium(root):
    folder = os.path.join(root, "NaviUpdate")
    os.makedirs(os.path.join(folder, "maps"))
    for name in ("maps/region1.pkg", "maps/region2.pkg"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * 1024)
    with open(os.path.join(folder, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": ["maps/region1.pkg", "maps/region2.pkg"]}, f)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryDirectory() as medium:
        make_medium(medium)
        port = free_port()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        with tempfile.TemporaryFile(mode="w+") as log:
            process = subprocess.Popen(
                [host, "--config+=" + config, "--interface.json_port=%d" % port,
                 "--IVI.dbupdate_demo_success=true"],
                stdout=log, stderr=subprocess.STDOUT, env=environment)
            try:
                if not wait_for_port(port, process, 30):
                    raise SystemExit("the host did not serve port %d" % port)
                output = ""
                for command in (["startup"], ["update", "--media", medium]):
                    run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                         timeout=150, capture_output=True, text=True)
                    sys.stdout.write(run.stdout)
                    if run.returncode != 0:
                        sys.stderr.write(run.stderr)
                        raise SystemExit("%s failed (%d)" % (command, run.returncode))
                    output = run.stdout
                for line in ("medium: device", "available: 2 updates", "selected: 1 of 2",
                             "update: DOWNLOAD_IN_PROGRESS", "update: INSTALLATION_IN_PROGRESS",
                             "update finished", "offer cancelled"):
                    if line not in output:
                        raise SystemExit("the client did not report %r" % line)
                if output.count("available: 2 updates") != 2:
                    raise SystemExit("the update was not offered again after the cancel")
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
    print("an offer was cancelled, the next one listed and installed to the end")


if __name__ == "__main__":
    main()
