#!/usr/bin/python3
"""Every destination's arrival through the host with the stand-in engine: guidance through a
waypoint shows the waypoint's and the destination's remaining distance and time, the waypoint
marked as next; once it is passed the waypoint has nothing left and the destination is next.

    host_guide_arrivals.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

ENTRY = re.compile(r"(\*?)(\d+): (\d+) m \(([^)]*)\), (\d+) s \(([^)]*)\)")


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        drive = session(host, config, client, state, [["guide", "--arrivals"]],
                        ["--pellium.demo_speed=100"])[-1]
    rows = []
    for line in drive.splitlines():
        if line.startswith("arrivals: "):
            rows.append([m.groups() for m in ENTRY.finditer(line)])
    if len(rows) < 3 or any(len(row) != 2 for row in rows):
        raise SystemExit("not two destinations on every arrival line: %r" % drive)
    first, last = rows[0], rows[-1]
    # On the way: the waypoint is next and nearer than the destination, both still ahead.
    if first[0][0] != "*" or first[1][0] != "" or \
            not 0 < int(first[0][2]) < int(first[1][2]) or int(first[0][4]) >= int(first[1][4]):
        raise SystemExit("the first arrival line is not the waypoint then the destination: %r" % (first,))
    # Past the waypoint: nothing left to it, the destination next.
    if last[0][0] != "" or last[0][2:] != ("0", "0m", "0", "0:00") or last[1][0] != "*" or \
            int(last[1][2]) <= 0:
        raise SystemExit("the waypoint passed is not shown as reached: %r" % (last,))
    for line in ("destination reached", "arrival: none", "guidance active: false"):
        if line not in drive:
            raise SystemExit("the drive lacks %r" % line)
    print("each destination had its arrival, the waypoint passed showed nothing left")


if __name__ == "__main__":
    main()
