#!/usr/bin/python3
"""The detour proposal through the host with the stand-in engine: with traffic alternatives
switched on, the example client guides along the motorway towards Augsburg over JSON; the
congestion on the route makes the stand-in offer a traffic alternative that is shorter in time
and distance, and Guidance's RouteUpdateForDRG proposes it with both gains before guidance is
stopped.

    host_detour.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        run = session(host, config, client, state, [["detour"]],
                      ["--IVI_REG_ENABLE.traffic=true"], timeout=120)[-1]
    lines = run.splitlines()
    if "guidance active: true" not in lines or "guidance active: false" not in lines:
        raise SystemExit("no guidance: %r" % run)
    found = [re.match(r"^detour on route (\d+) saves (\d+) h (\d+) min, (\d+(?:\.\d+)?) ?km$", line)
             for line in lines]
    found = [m for m in found if m]
    if len(found) != 1:
        raise SystemExit("no detour proposal with time and distance: %r" % run)
    hours, minutes, km = int(found[0].group(2)), int(found[0].group(3)), float(found[0].group(4))
    # The alternative is 15 % shorter than the rest of a route of some 75 km and an hour:
    # more than the 5 minutes and 3 km a detour must save.
    if int(found[0].group(1)) == 0 or not 5 < hours * 60 + minutes < 20 or not 3 < km < 20:
        raise SystemExit("the detour's gains are not the alternative's: %r" % found[0].group(0))
    print("the traffic alternative was proposed as a detour")


if __name__ == "__main__":
    main()
