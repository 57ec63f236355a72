#!/usr/bin/python3
"""A recalculation through the host with the stand-in engine: the example client calculates a
route over JSON, starts guidance on it and asks for ReRouteCalculate; guidance ends and the
route's waypoints are calculated again, the status seen up to COMPLETED with the route
available. With --reverse it asks for ReverseRoute instead: the route calculated then leads
back to where the vehicle was when the first route was calculated.

    host_route_recalc.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--reverse]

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
    reverse = "--reverse" in sys.argv[4:]
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route", "--to", "48.2", "11.65",
                           "--reverse" if reverse else "--recalculate"]])[-1]
    label = "reverse route" if reverse else "recalculation"
    expected = ["RouteCalculationStatus: COMPLETED", "guidance active: true",
                label + ": IN_PROGRESS", label + ": COMPLETED ROUTE_AVAILABLE, 1 waypoints"]
    for line in expected:
        if line not in output:
            raise SystemExit("the client's output lacks %r:\n%s" % (line, output))
    # A recalculation keeps the destination; a reversed route leads back to where the vehicle
    # was when the route was calculated (at the position controller's place near Ulm).
    found = re.search(label + r" destination: (\S+) (\S+)", output)
    wanted = (48.3985, 9.9919) if reverse else (48.2, 11.65)
    if not found or any(abs(float(v) - w) > 0.01 for v, w in zip(found.groups(), wanted)):
        raise SystemExit("the %s does not lead to %s:\n%s" % (label, wanted, output))
    print("a guided route was %s and seen up to COMPLETED" %
          ("reversed" if reverse else "recalculated"))


if __name__ == "__main__":
    main()
