#!/usr/bin/python3
"""The road the vehicle is on, through the host with the stand-in engine: the example client
guides a route along the map's motorway over JSON; as the stand-in drives, Guidance tells the
motorway (RoadOnHighway true, then false once it is left) and the speed limits of the roads in
driving order (country road, motorway, country road, town), and Position's PositionInfo names
the decision point guidance knows as its intersection; after guidance the intersection is the
address's district again.

    host_road.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # Some seventy kilometres in well under a minute; the motorway holds nothing new for a
        # while.
        run = session(host, config, client, state, [["--timeout", "90", "road"]],
                      ["--pellium.demo_speed=100"], timeout=150)[-1]
    lines = run.splitlines()
    if "guidance active: true" not in lines or "guidance active: false" not in lines:
        raise SystemExit("guidance did not run to its end: %r" % run)
    guided = lines[lines.index("guidance active: true"):lines.index("guidance active: false")]
    highway = [line for line in guided if line.startswith("on highway: ")]
    if highway != ["on highway: true", "on highway: false"]:
        raise SystemExit("the motorway was not told as entered and left: %r" % highway)
    limits = [line.split(": ", 1)[1] for line in guided if line.startswith("speed limit: ")]
    if limits != ["100 km/h", "120 km/h", "100 km/h", "50 km/h"]:
        raise SystemExit("the speed limits were %r" % limits)
    # The motorway's limit goes with the highway flag (the two signals of one road may pass
    # each other).
    entered, motorway, left = (guided.index(line) for line in (
        "on highway: true", "speed limit: 120 km/h", "on highway: false"))
    if not entered - 1 <= motorway < left:
        raise SystemExit("the limit of 120 came off the motorway: %r" % guided)
    named = [line for line in guided if line.startswith("intersection: Fork ")]
    if not named:
        raise SystemExit("the position named no decision point: %r" % guided)
    if "intersection after guidance: Mitte" not in lines:
        raise SystemExit("the intersection stayed after guidance: %r" % run)
    print("the motorway, the speed limits and the decision point followed the drive")


if __name__ == "__main__":
    main()
