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
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port],
            log)
        try:
            command = sys.argv[4:] or ["startup"]
            road = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                  timeout=60)
            if road.returncode != 0:
                raise SystemExit("the client's %s failed (%d)" % (command[0], road.returncode))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
    print("host served the start-up road and stopped cleanly")


if __name__ == "__main__":
    main()
