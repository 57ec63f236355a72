#!/usr/bin/python3
"""A recalculation through the host with the stand-in engine: the example client calculates a
route over JSON, starts guidance on it and asks for ReRouteCalculate; guidance ends and the
route's waypoints are calculated again, the status seen up to COMPLETED with the route
available.

    host_route_recalc.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
                         [["route", "--to", "48.2", "11.65", "--recalculate"]])[-1]
    for line in ("RouteCalculationStatus: COMPLETED", "guidance active: true",
                 "recalculation: IN_PROGRESS",
                 "recalculation: COMPLETED ROUTE_AVAILABLE, 1 waypoints"):
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)
    print("a guided route was recalculated and seen up to COMPLETED")


if __name__ == "__main__":
    main()
