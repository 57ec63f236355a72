#!/usr/bin/python3
"""Guidance through the host with the stand-in engine: the example client calculates a route
through a waypoint over JSON, starts guidance, which the stand-in drives, and sees the next
maneuvers with their lanes, the arrival shrinking, the destination reached and guidance ending
with nothing left on show; a second guidance, stopped at its first maneuver, clears the next
maneuver; both guided routes are then in the last destinations. A guidance setting changed and
applied in one run of the host is there in the next.

    host_guide.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        # Some twenty kilometres in about ten seconds: fast, yet the first maneuver (3 km after
        # the start) stays ahead for a second or so, so that a loaded machine still shows it.
        changed, drive, stopped, history = session(
            host, config, client, state,
            [["guidance-settings", "--eta", "off"], ["guide"], ["guide", "--stop"],
             ["addressbook", "--last"]],
            ["--pellium.demo_speed=100"])[-4:]
        kept = session(host, config, client, state, [["guidance-settings"]])[-1]
    # isETA is on by default.
    if changed.split() != ["isETA:", "true", "isETA:", "false", "ok"] or \
            kept.split() != ["isETA:", "false", "ok"]:
        raise SystemExit("the guidance setting was not kept: %r, then %r" % (changed, kept))
    for line in ("RouteCalculationStatus: COMPLETED", "guidance active: true",
                 "next maneuver: TURN_RIGHT Street 1 in ", "lanes --R",
                 "next maneuver: ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT B301/Ring Road exit 2",
                 "next maneuver: INTERMEDIATEDEST_REACHED waypoint Stop 1",
                 "next maneuver: TURN_LEFT Street 4", "lanes R--",
                 "next maneuver: DEST_REACHED Destination", "arrival: ",
                 "destination reached", "next maneuver: none", "arrival: none",
                 "guidance active: false"):
        if line not in drive:
            raise SystemExit("the drive lacks %r" % line)
    for line in ("guidance stopped", "next maneuver: none", "guidance active: false"):
        if line not in stopped:
            raise SystemExit("the stopped guidance lacks %r" % line)
    if "destination reached" in stopped:
        raise SystemExit("the stopped guidance reached its destination")
    # The waypoints of both guided routes are last destinations, newest first.
    lasts = history.split("last destinations")[1].split("last departure")[0].split()
    if lasts[0] != "(4):" or lasts[2:4] != ["ENTRY", "destination"] or \
            lasts[5:7] != ["ENTRY", "waypoint"]:
        raise SystemExit("the guided routes are not in the last destinations: %r" % lasts)
    print("guidance drove to the destination, a stopped one went blank, both routes became last "
          "destinations, and a setting was kept")


if __name__ == "__main__":
    main()
