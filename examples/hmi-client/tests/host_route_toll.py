#!/usr/bin/python3
"""Toll fees through the host with the stand-in engine: the example client calculates a route
over JSON and reads its toll fee from the arrival information and its arrival item with the
toll, then starts guidance on it and reads the toll to the destination beside the distance
left; then, for a set of routes, every route's arrival item once each has its toll.

    host_route_toll.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import IN_MUNICH, session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        single, listed = session(host, config, client, state,
                                 [IN_MUNICH, ["route", "--to", "48.2", "11.65", "--toll"],
                                  ["route", "--to", "48.2", "11.65", "--toll-list"]])[-2:]
    # From Munich, about 11 km of road at the stand-in engine's rate of 0.18 EUR a kilometre.
    for pattern in (r"RouteCalculationStatus: COMPLETED", r"^toll: 2 EUR$",
                    r"^arrival with toll: 2 EUR, 1[01]km$",
                    r"guidance active: true",
                    r"^toll to destination while guided: 2 EUR, \S.* left$"):
        if not re.search(pattern, single, re.MULTILINE):
            raise SystemExit("the client's output lacks %r:\n%s" % (pattern, single))
    # The stored more-routes option: one route per criterion, four of them.
    found = re.search(r"^toll list of (\d) routes: (.*)$", listed, re.MULTILINE)
    if not found or int(found.group(1)) != 4:
        raise SystemExit("no toll list of four routes:\n%s" % listed)
    items = found.group(2).split("; ")
    if len(items) != 4 or not all(re.fullmatch(r"\d+ EUR, \d+km", i) for i in items):
        raise SystemExit("a route of the set lacks its toll: %s" % found.group(2))
    print("a route's toll fee was read, its arrival with toll, its toll to destination while "
          "guided, and the toll of every route of a set")


if __name__ == "__main__":
    main()
