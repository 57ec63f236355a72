#!/usr/bin/python3
"""The speed socket through the host: the shipped configuration with the socket on a free port
([IVI] speed_socket_port), demo mode switched on over JSON, and the example client, as a plain
TCP client on 127.0.0.1, reads the demo drive's velocities from the socket while the position
moves.

    host_speed_socket.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, session  # noqa: E402


def main():
    host, config, client = sys.argv[1:4]
    speed_port = free_port()
    with tempfile.TemporaryDirectory() as state:
        shown = session(host, config, client, state,
                        [["position", "--demo", "--count", "3", "--speed-port", str(speed_port)]],
                        ["--IVI.speed_socket_port=%d" % speed_port])[-1]
    velocities = [int(line.split(":")[1]) for line in shown.splitlines()
                  if line.startswith("speed socket:")]
    # The demo drive's default speed, in km/h.
    if velocities != [50, 50, 50]:
        raise SystemExit("the speed socket sent %r, not the demo drive's speed" % velocities)
    print("the speed socket sent the demo drive's velocities")


if __name__ == "__main__":
    main()
