#!/usr/bin/python3
"""A route chosen from a set through the host with the stand-in engine: the example client
calculates a route, asks for the engine's alternatives to it, highlights one in the main map
view and chooses it (Map HighlightRoute, SelectHighlightedRoute), and guidance runs
on it; then from an entered address the set of routes asked for by Guidance
StartRouteCalculationAndGuidance, and by Guidance StartGuidance while there is no route yet
(answered once the route is chosen), one chosen by Map SelectHighlightedRoute and guided.

    host_route_choice.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

ADDRESS = ["address", "--country", "Germany", "--city", "München", "--street", "Leopoldstraße",
           "--house", "10"]


def chosen(output, index):
    """The chosen route's distance in metres."""
    picked = re.search(r"route %d of the set chosen: (\d+) m" % index, output)
    if not picked or int(picked.group(1)) <= 0:
        raise SystemExit("route %d of the set was not chosen: %r" % (index, output))
    return int(picked.group(1))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        output = session(host, config, client, state,
                         [["route", "--to", "48.2", "11.65", "--more-routes", "ALTERNATIVE",
                           "--alternatives", "--select", "2"]])[-1]
    first = re.search(r"distance: (\d+) m", output)
    picked = chosen(output, 2)
    # The engine's alternatives are longer roads than the route they were asked for beside.
    if "3 routes listed" not in output or not first or picked <= int(first.group(1)):
        raise SystemExit("the third route of the set was not the one chosen: %r" % output)
    if "guidance active: true" not in output:
        raise SystemExit("the chosen route was not guided: %r" % output)
    print("route 2 of the set chosen (%d m, the first route %s m) and guided" % (
        picked, first.group(1)))
    for how, lines in (("guide", ["guidance asked for on a route to the chosen location",
                                  "guidance active on route 1 of the set"]),
                       ("guidance", ["guidance asked for without a route",
                                     "StartGuidance answered once the route was chosen",
                                     "guidance active on route 1 of the set"])):
        with tempfile.TemporaryDirectory() as state:
            output = session(host, config, client, state,
                             [ADDRESS + ["--route", how, "--select", "1"]])[-1]
        chosen(output, 1)
        for line in lines:
            if line not in output:
                raise SystemExit("%s: %r lacks %r" % (how, output, line))
        print("%s: route 1 of the set to the entered address chosen and guided" % how)


if __name__ == "__main__":
    main()
