#!/usr/bin/python3
"""A route through the host with the stand-in engine: the example client walks the start-up road,
calculates a route to given coordinates over JSON and sees its status up to COMPLETED, the
waypoint list, guidance's destination list and the distance and arrival time; a set of routes (one per criterion) is listed
for it; a route to a place without roads fails as unreachable; a long calculation goes on when
cancelled, and a set of routes by criterion to the same place, cancelled while the engine makes
its first route, fails. With a display time offset set over JSON (Lifecycle SetDisplayTimeOffset)
the arrival time is the display time, the BL clock's time plus that offset.

    host_route.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # A set's cancel that comes too late on a busy machine costs a whole set and a new try.
        output = session(host, config, client, state,
                         [["route", "--to", "48.2", "11.65", "--alternatives", "--unreachable",
                           "--cancel"]], timeout=240)[-1]
    for line in ("RouteCalculationStatus: COMPLETED", "(destination)",
                 "destinations: 48.20000 11.65000\n", "distance: ",
                 "more routes: COMPLETED ROUTE_AVAILABLE, 4 routes listed",
                 "unreachable: COMPLETED STATUS_ERROR UNREACHABLE_DESTINATION",
                 "a single route cancelled goes on: COMPLETED ROUTE_AVAILABLE",
                 "cancelled: COMPLETED STATUS_ERROR"):
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)
    print("a route was calculated with a set of routes, one failed as unreachable, one went on "
          "when cancelled and a set's first route was cancelled")
    display_time(host, config, client)


def display_time(host, config, client):
    offset = 7200
    with tempfile.TemporaryDirectory() as state:
        before = time.time()
        output = session(host, config, client, state, [
            ["call", "com.quellor.navigation.Lifecycle.SetDisplayTimeOffset",
             '{"displayTimeOffset": %d, "timeZoneAndDSTConsideration": "NOT_REQUIRED"}' % offset],
            ["route", "--to", "48.2", "11.65"]])[-1]
        after = time.time()
    found = re.search(r"time: (\d+) s, arrival: \d\d:\d\d \(display time (\d+)\)", output)
    if not found:
        raise SystemExit("the route's output lacks its arrival: %r" % output)
    travel, arrival = int(found.group(1)), int(found.group(2))
    if not before + travel + offset - 1 <= arrival <= after + travel + offset + 1:
        raise SystemExit("arrival %d is not the display time %d s from now (offset %d)"
                         % (arrival, travel, offset))
    print("the arrival time is the display time, %d s ahead of UTC" % offset)


if __name__ == "__main__":
    main()
