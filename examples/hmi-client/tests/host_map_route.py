#!/usr/bin/python3
"""A route and an avoid area in the main map view through the host with the stand-in engine:
the example client shows the view as a route overview, calculates a route and shows it, adds
an avoid area over JSON and deletes it. The stand-in's map journal (QZ_MAP_JOURNAL) shows the
route drawn and framed on the main view, the area's square drawn and removed again.

    host_map_route.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        journal = os.path.join(state, "map-journal.txt")
        os.environ["QZ_MAP_JOURNAL"] = journal
        shown = session(host, config, client, state,
                        [["map-route", "--to", "48.2", "11.65",
                          "--avoid-area", "Roadworks", "48.15", "11.6", "1000"]])[-1]
        for line in ("route overview shown", "avoid area deleted: Roadworks"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
        with open(journal) as f:
            lines = [line.split() for line in f.read().splitlines()]
    # view 0 is the main view.
    main_view = [line[2:] for line in lines if line[:2] == ["view", "0"]]
    routes = [entry for entry in main_view if entry[0] == "DisplayRouteEx"]
    fits = [entry for entry in main_view if entry[0] == "FitMapViewToContent"]
    if not routes or not fits or fits[-1][-1] != routes[-1][1]:
        raise SystemExit("the main view did not draw and frame the route: %r" % main_view)
    squares = [entry for entry in main_view if entry[0] == "CreatePolygon"]
    if len(squares) != 1 or len(squares[0]) != 8:
        raise SystemExit("the avoid area was not drawn as one square: %r" % squares)
    element = squares[0][1]
    removed = [entry for entry in main_view[main_view.index(squares[0]):]
               if entry[0] == "DestroyElements" and element in entry[1:]]
    if not removed:
        raise SystemExit("the avoid area's square was not removed: %r" % main_view)
    print("the main view drew and framed the route, and drew the avoid area until it was deleted")


if __name__ == "__main__":
    main()
