#!/usr/bin/python3
"""The maneuver list of a guided route along the motorway through the host with the stand-in
engine: the example client calculates a route from Munich through a waypoint onto the motorway
to Augsburg over JSON and asks for the maneuver list. Besides the maneuvers and waypoints it
lists where the route enters the motorway and the exits it passes and leaves by, each named
after its interchange, as the engine's location service resolves them; as the car drives they
are passed in driving order like the other entries.

    host_drive_motorway.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import IN_MUNICH, session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    command = ["drive", "--via", "48.2", "11.3", "--to", "48.262", "10.85", "--page-size", "3"]
    with tempfile.TemporaryDirectory() as state:
        drive = session(host, config, client, state, [IN_MUNICH, command], ["--pellium.demo_speed=150"],
                        timeout=150)[-1]
    lines = drive.splitlines()
    listed = [line for line in lines if line.startswith("maneuver list: ") and " of " in line]
    if not listed:
        raise SystemExit("no maneuver list: %r" % drive)
    count = int(re.match(r"maneuver list: (\d+) of", listed[0]).group(1))
    entries = [e.strip() for e in lines[lines.index(listed[0]) + 1:][:count]]
    facilities = [e for e in entries if e.startswith("MOTORWAY_")]
    # Nearest to the destination first: the route leaves the motorway last and enters it first.
    if not facilities or not facilities[-1].startswith("MOTORWAY_ENTRY Muenchen-Obermenzing in") or \
            not facilities[0].startswith("MOTORWAY_EXIT Augsburg-Ost in"):
        raise SystemExit("the motorway's entry and exit are not listed by name: %r" % entries)
    if any(re.match(r"MOTORWAY_\w+ - in", e) for e in facilities):
        raise SystemExit("a motorway facility has no name: %r" % facilities)
    passed = [line.split(": ", 1)[1].split(" (")[0] for line in lines if line.startswith("passed: ")]
    names = [f.split(" ")[1] for f in facilities]
    driven = [n for n in passed if n in names]
    if driven != list(reversed(names))[len(names) - len(driven):] or "Augsburg-Ost" not in driven:
        raise SystemExit("the facilities were not passed in driving order: %r" % passed)
    for line in ("guidance active: false", "maneuver list: empty"):
        if line not in lines:
            raise SystemExit("the drive lacks %r" % line)
    print("the motorway's interchanges were listed by name and passed in driving order")


if __name__ == "__main__":
    main()
