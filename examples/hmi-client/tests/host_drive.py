#!/usr/bin/python3
"""The maneuver list through the host with the stand-in engine: the example client calculates a
route through a waypoint over JSON, starts guidance and asks for the maneuver list: the whole
list ahead with the travel time to each entry, then page by page; as the stand-in drives, the
passed entries are deleted one by one in driving order, and once guidance is over the list is
empty. With --points the client also asks for the travel times to the destination and to a
point five kilometres before it: both are listed, nearer and sooner as the car drives, until
the car passes the first and only the destination is left.

    host_drive.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--points]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    points = "--points" in sys.argv[4:]
    command = ["drive", "--page-size", "2"] + (["--points", "0", "5000"] if points else [])
    with tempfile.TemporaryDirectory() as state:
        # Some twenty kilometres in about twenty seconds: time to page before the first turn.
        drive = session(host, config, client, state, [command], ["--pellium.demo_speed=60"])[-1]
    lines = drive.splitlines()
    if "guidance active: true" not in lines or "maneuver list: 6 of 6" not in lines:
        raise SystemExit("no maneuver list of six entries: %r" % drive)
    # Nearest to the destination first: the destination, the maneuvers after the waypoint, the
    # waypoint, the maneuvers before it; every one with its distance and time from the car.
    entries = lines[lines.index("maneuver list: 6 of 6") + 1:][:6]
    # A roundabout leaves to the side of its own second direction (the stand-in's: right), the
    # side the next-maneuver panel's ROUNDABOUT_TRAFFICSENSE_RIGHT_... symbol shows.
    expected = [r"WAYPOINT destination in \d+ m", r"MANEUVER Ring Road TURN_RIGHT in",
                r"MANEUVER Street 4 TURN_LEFT in", r"WAYPOINT waypoint in",
                r"MANEUVER Ring Road TURN_RIGHT in", r"MANEUVER Street 1 TURN_RIGHT in"]
    for entry, pattern in zip(entries, expected):
        if not re.search(pattern, entry):
            raise SystemExit("maneuver list entry %r is not %r" % (entry, pattern))
    metres = [int(re.search(r" in (\d+) m \((\d+) s\)", e).group(1)) for e in entries]
    seconds = [int(re.search(r" in (\d+) m \((\d+) s\)", e).group(2)) for e in entries]
    if metres != sorted(metres, reverse=True) or seconds != sorted(seconds, reverse=True) or \
            min(seconds) <= 0:
        raise SystemExit("distances and times do not shrink towards the car: %r" % entries)
    # Pages of two from an entry's own distance.
    pages = [line for line in lines if line.startswith("page from ")]
    if pages != ["page from 0: destination, Ring Road", "page from 2: Street 4, waypoint",
                 "page from 4: Ring Road, Street 1"]:
        raise SystemExit("the pages are wrong: %r" % pages)
    # The passed entries go in driving order until the list is empty.
    passed = [line.split(": ", 1)[1] for line in lines if line.startswith("passed: ")]
    names = [p.split(" (")[0] for p in passed]
    order = ["Street 1", "Ring Road", "waypoint", "Street 4", "Ring Road", "destination"]
    # The car may pass the first turn before the list is watched: a slice of the driving order.
    if len(names) < 4 or names != order[order.index(names[0]) if names[0] != "Ring Road" else 1:][
            :len(names)]:
        raise SystemExit("the entries were not passed in driving order: %r" % passed)
    for line in ("guidance active: false", "maneuver list: empty"):
        if line not in lines:
            raise SystemExit("the drive lacks %r" % line)
    if points:
        check_points(lines)
        print("the travel times to both points followed the car until it passed the first")
    print("the maneuver list was paged and followed the car to the destination")


def check_points(lines):
    shown = [line.split(": ", 1)[1] for line in lines if line.startswith("point times: ")]
    point = re.compile(r"^(\d+) m in (\d+) m \((\d+) s\)$")
    lists = [[tuple(int(g) for g in point.match(p).groups()) for p in entry.split(", ")]
             for entry in shown if all(point.match(p) for p in entry.split(", "))]
    if len(lists) != len(shown) or len(lists) < 2:
        raise SystemExit("no travel times to the points: %r" % shown)
    # Both points first, in the order asked for: the destination farther and later than the
    # point before it.
    first = lists[0]
    if [p[0] for p in first] != [0, 5000] or not (first[0][1] > first[1][1] > 0 and
                                                  first[0][2] > first[1][2] > 0):
        raise SystemExit("the first times are not those of both points: %r" % shown[0])
    # The passed point drops out; the destination is nearer and sooner.
    last = lists[-1]
    if len(last) != 1 or last[0][0] != 0 or not (last[0][1] < first[0][1] and
                                                  last[0][2] < first[0][2]):
        raise SystemExit("the passed point did not drop out: %r" % shown)


if __name__ == "__main__":
    main()
