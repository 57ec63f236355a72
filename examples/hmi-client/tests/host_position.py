#!/usr/bin/python3
"""The position through the host: the shipped configuration with the speed socket on a free port
([IVI] speed_socket_port), demo mode switched on over JSON: the engine's simulation drives its
own demo, whose positions the client sees move; as a plain TCP client on 127.0.0.1 it reads the
velocities the head unit reports from the socket (the stand-in's, every second: 0, the vehicle
stands, whatever the demo drives); it sees the address of the position from the engine's
where-am-I address and the GNSS receiver's snapshot shifted by that place's time zone (Central
European time, an hour ahead of UTC: daylight saving is not added).

    host_position.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import datetime
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    speed_port = []

    def speed_socket():  # a fresh port at each start of the host
        speed_port[:] = [free_port()]
        return ["--IVI.speed_socket_port=%d" % speed_port[0]]
    with tempfile.TemporaryDirectory() as state:
        shown = session(host, config, client, state,
                        lambda: [["position", "--demo", "--count", "3", "--speed-port",
                                  str(speed_port[0]), "--address", "--gnss"]],
                        speed_socket)[-1]
    utc = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    velocities = [int(line.split(":")[1]) for line in shown.splitlines()
                  if line.startswith("speed socket:")]
    positions = [line for line in shown.splitlines() if line.startswith("position:")]
    # The first may still be where the vehicle stood before demo mode.
    if len(positions) != 3 or len(set(positions)) != 3 or " speed 40.000000" not in positions[-1]:
        raise SystemExit("the engine's demo did not move at the town street's pace: %r" % positions)
    print("the engine's own demo moved")
    # The head unit's velocity, not the demo's speed.
    if velocities != [0, 0, 0]:
        raise SystemExit("the speed socket sent %r, not the head unit's velocities" % velocities)
    print("the speed socket sent the head unit's velocities")
    if "address: Neue Strasse , 89073 Ulm, Baden-Wuerttemberg, Germany" not in shown:
        raise SystemExit("the position's address is not the where-am-I address: %r" % shown)
    located = [line for line in shown.splitlines() if line.startswith("current location:")]
    if not located or not located[0].startswith(
            "current location: Neue Strasse, Mitte Ulm, DE-BW Baden-Wuerttemberg, DEU ("):
        raise SystemExit("the current location is not the where-am-I address: %r" % located)
    gnss = [line.split() for line in shown.splitlines() if line.startswith("gnss:")]
    if not gnss or gnss[0][3:8] != ["Mode_3D_FIX,", "8", "of", "11", "satellites"]:
        raise SystemExit("no GNSS snapshot of the receiver: %r" % gnss)
    shown_time = datetime.datetime.strptime(gnss[0][1] + " " + gnss[0][2][:8], "%d.%m.%Y %H:%M:%S")
    ahead = (shown_time - utc).total_seconds()
    if abs(ahead - 3600) >= 120:
        raise SystemExit("the GNSS time %s is not Central European time (UTC %s)" % (shown_time, utc))
    print("the address and the GNSS snapshot in local time were shown")


if __name__ == "__main__":
    main()
