#!/usr/bin/python3
"""The guidance view through the host with the stand-in engine: during guidance each turn
ahead shows its junction view and each roundabout its intersection map, and each goes once
the vehicle has passed it; nothing is left on show when guidance ends.

    host_guide_views.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        drive = session(host, config, client, state, [["guide", "--views"]],
                        ["--pellium.demo_speed=100"])[-1]
    views = [line for line in drive.splitlines() if line.startswith("guidance view: ")]
    # The turns and the roundabouts, in turn; the waypoint has none. The view names no
    # maneuver of the engine's (its maneuverId is 4294967295).
    wanted = ["guidance view: JUNCTION_VIEW", "guidance view: none",
              "guidance view: INTERSECTION_MAP", "guidance view: none",
              "guidance view: JUNCTION_VIEW", "guidance view: none",
              "guidance view: INTERSECTION_MAP", "guidance view: none"]
    if views != wanted:
        raise SystemExit("the guidance views were %r" % views)
    if "guidance active: false" not in drive:
        raise SystemExit("guidance did not end: %r" % drive)
    print("each junction's guidance view showed ahead of it and went once passed")


if __name__ == "__main__":
    main()
