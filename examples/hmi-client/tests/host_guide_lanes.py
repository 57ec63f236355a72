#!/usr/bin/python3
"""The lanes through the host with the stand-in engine: during guidance the example client
prints each lane of the next maneuver and of each fork with its status and direction bits
(guide --lanes --decisions). The stand-in's lanes before a turn are, left to right, of engine
direction codes 9, 6 and 3 (one step left, ahead, one step right), the one towards the turn
recommended (3) and following the route, the others not (1); a fork's two lanes are the left one
(code 9, recommended, following the route) and one ahead (code 6, not recommended). The bits
expected are the lane table's: code 9 is 0x20, 6 is 0x1, 3 is 0x40; recommendation 3 is
RECOMMENDED, 1 NOT_RECOMMENDED.

    host_guide_lanes.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

RIGHT_TURN = "lane bits: NOT_RECOMMENDED 0x20/0x0, NOT_RECOMMENDED 0x1/0x0, RECOMMENDED 0x40/0x40"
LEFT_TURN = "lane bits: RECOMMENDED 0x20/0x20, NOT_RECOMMENDED 0x1/0x0, NOT_RECOMMENDED 0x40/0x0"
FORK = "decision lane bits: RECOMMENDED 0x20/0x20, NOT_RECOMMENDED 0x1/0x0"


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # A position every 190 m or so: one falls within the 200 m before each fork.
        drive = session(host, config, client, state, [["guide", "--lanes", "--decisions"]],
                        ["--pellium.demo_speed=100"])[-1]
    lines = drive.splitlines()

    def after(prefix):
        """The lane line that follows the first line starting with prefix."""
        at = next((i for i, line in enumerate(lines) if line.startswith(prefix)), None)
        if at is None or at + 1 >= len(lines):
            raise SystemExit("no %r: %r" % (prefix, drive))
        return lines[at + 1]

    if after("next maneuver: TURN_RIGHT Street 1 ") != RIGHT_TURN:
        raise SystemExit("the right turn's lanes were %r" % after("next maneuver: TURN_RIGHT Street 1 "))
    if after("next maneuver: TURN_LEFT Street 4 ") != LEFT_TURN:
        raise SystemExit("the left turn's lanes were %r" % after("next maneuver: TURN_LEFT Street 4 "))
    forks = [line for line in lines if line.startswith("decision lane bits: ")]
    if forks != [FORK, FORK]:
        raise SystemExit("the forks' lanes were %r" % forks)
    # A roundabout's exit has no lanes in the stand-in: nothing printed for it.
    if after("next maneuver: ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT ").startswith("lane bits: "):
        raise SystemExit("the roundabout showed lanes: %r" % drive)
    if "destination reached" not in drive:
        raise SystemExit("guidance did not reach the destination: %r" % drive)
    print("every lane's status and direction bits are the lane table's")


if __name__ == "__main__":
    main()
