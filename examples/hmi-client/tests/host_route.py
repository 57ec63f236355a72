#!/usr/bin/python3
"""A route through the host with the stand-in engine: the example client walks the start-up road,
calculates a route to given coordinates over JSON and sees its status up to COMPLETED, the
waypoint list and the distance and arrival time; a set of routes (one per criterion) is listed
for it; a route to a place without roads fails as unreachable; a long calculation is cancelled
and ends as cancelled.

    host_route.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route", "--to", "48.2", "11.65", "--alternatives", "--unreachable",
                           "--cancel"]])[-1]
    for line in ("RouteCalculationStatus: COMPLETED", "(destination)", "distance: ",
                 "more routes: COMPLETED ROUTE_AVAILABLE, 4 routes listed",
                 "unreachable: COMPLETED STATUS_ERROR UNREACHABLE_DESTINATION",
                 "cancelled: UNDEFINED NOT_STARTED"):
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)
    print("a route was calculated with a set of routes, one failed as unreachable and one was "
          "cancelled")


if __name__ == "__main__":
    main()
