#!/usr/bin/python3
"""A tour through a via stop, guided on the stand-in's drive, through the host: the route
controller's DistanceETAChanged follows the drive with a record for the via stop before the
destination's, and the via stop's WaypointInfo, both coming nearer until the stop is passed.

    host_route_watch.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

RECORD = re.compile(r"(-?\d+\.\d+) (-?\d+\.\d+) (\d+) m \([^)]*\) (\d+) s arrival "
                    r"\d\d:\d\d \(display time (\d+)\)")


def records(line):
    """(latitude, metres, seconds) of each record of one printed line."""
    return [(float(m.group(1)), int(m.group(3)), int(m.group(4))) for m in RECORD.finditer(line)]


def shrinking(rows, what):
    """The via stop's metres and seconds never grow and end below where they began."""
    for before, now in zip(rows, rows[1:]):
        if now[1] > before[1] or now[2] > before[2]:
            raise SystemExit("%s grew while driving: %r then %r" % (what, before, now))
    if not (rows[-1][1] < rows[0][1] and rows[-1][2] < rows[0][2]):
        raise SystemExit("%s did not come nearer: %r" % (what, rows))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route", "--via", "48.45", "10.07", "--to", "48.52", "10.07", "--watch"]],
                         ["--pellium.demo_speed=40"], timeout=150)[-1]
    lists = [records(line) for line in output.splitlines()
             if line.startswith("distance and arrival: ")]
    both = [rows for rows in lists if len(rows) == 2]
    if len(both) < 3:
        raise SystemExit("fewer than three lists with the via stop and the destination: %r" % lists)
    for via, destination in both:
        if abs(via[0] - 48.45) > 1e-6 or abs(destination[0] - 48.52) > 1e-6:
            raise SystemExit("not the via stop then the destination: %r" % ((via, destination),))
        if not (via[1] < destination[1] and via[2] < destination[2]):
            raise SystemExit("the via stop is not before the destination: %r" % ((via, destination),))
    shrinking([rows[0] for rows in both], "the via stop's DistanceETAChanged record")
    infos = [records(line)[0] for line in output.splitlines() if line.startswith("via stop: ")]
    if len(infos) < 3:
        raise SystemExit("fewer than three WaypointInfo of the via stop: %r" % infos)
    shrinking(infos, "the via stop's WaypointInfo")
    for line in ("via stop passed", "guidance active: false"):
        if line not in output:
            raise SystemExit("the client did not report %r" % line)
    print("the via stop's records came nearer as the route was driven, until it was passed")


if __name__ == "__main__":
    main()
