#!/usr/bin/python3
"""A jam-ahead detour through the host with the stand-in engine: the example client calculates
a route over JSON, starts guidance on it, asks for the jam-ahead list and picks 500 m; the road
ahead is blocked, the guided route recalculated round it (longer) and the detour reported
ACTIVE; the cancel reports INACTIVE and the route is as long as before. Before the route the
client has the engine forget what it learnt (DeleteLearnedRoutes).

    host_route_jam_ahead.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route", "--delete-learned", "--to", "48.2", "11.65",
                           "--jam-ahead", "500"]])[-1]
    for line in ("learned routes and destinations deleted", "guidance active: true",
                 "jam-ahead list: 500 m, 1 km, 2 km, 5 km"):
        if line not in output:
            raise SystemExit("the client's output lacks %r:\n%s" % (line, output))
    taken = re.search(r"jam ahead 500 m: ACTIVE, route (\d+) m -> (\d+) m", output)
    cancelled = re.search(r"jam ahead cancelled: INACTIVE, route (\d+) m", output)
    if not taken or not cancelled or int(taken.group(2)) <= int(taken.group(1)):
        raise SystemExit("no longer route round the jam, or no cancel:\n%s" % output)
    if cancelled.group(1) != taken.group(1):
        raise SystemExit("the cancelled detour left another route:\n%s" % output)
    print("a jam-ahead detour was taken round the road ahead and cancelled")


if __name__ == "__main__":
    main()
