#!/usr/bin/python3
"""An avoided route-list element through the host with the stand-in engine: the example client
guides a route with its route list over JSON and avoids one of its roads
(AvoidRouteListElements); the route list asks to be requested again and the route round the
road is longer; the cancel (CancelAvoidRouteListElements) brings the route back as it was.
With --stop guidance is stopped instead of the cancel: the avoidance ends with the route, and
the same tour calculated again is as long as before.

    host_route_list_avoid.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--stop]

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
    stop = sys.argv[4:] == ["--stop"]
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route-list", "--avoid", "4"] + (["--stop"] if stop else [])])[-1]
    avoided = re.search(r"avoided (.+): route (\d+) m -> (\d+) m, list to be requested again",
                        output)
    if stop:
        again = re.search(r"guidance stopped, the tour again: route (\d+) m", output)
        if not avoided or int(avoided.group(3)) <= int(avoided.group(2)):
            raise SystemExit("the road was not avoided by a longer route:\n%s" % output)
        if not again or again.group(1) != avoided.group(2):
            raise SystemExit("the avoidance outlived the guided route:\n%s" % output)
        print("a road of the route list was avoided until guidance stopped")
        return
    cancelled = re.search(r"avoidance cancelled: route (\d+) m", output)
    if not avoided or int(avoided.group(3)) <= int(avoided.group(2)):
        raise SystemExit("the road was not avoided by a longer route:\n%s" % output)
    if not cancelled or cancelled.group(1) != avoided.group(2) or "route list stopped" not in output:
        raise SystemExit("the avoidance was not cancelled:\n%s" % output)
    print("a road of the route list was avoided and the avoidance cancelled")


if __name__ == "__main__":
    main()
