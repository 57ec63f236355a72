#!/usr/bin/python3
"""Route settings through the host with the stand-in engine: the example client changes the
route criterion, the toll-road option and the HOV passenger count over JSON and applies them, and
adds an avoid area around the destination; a route is calculated with them and reports the
blocked area, and the engine's alternatives are listed beside it; after a restart of the host the settings and the avoid area (with its id) are still
there, and the stand-in's map journal (QZ_MAP_JOURNAL) shows the area drawn again on the main view.

    host_route_settings.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

BUILT_IN = "route settings: criterion FAST, toll roads ON, HOV passengers 0, more routes MULTIPLE"
CHANGED = "route settings: criterion SHORT, toll roads OFF, HOV passengers 3, more routes ALTERNATIVE"
AREA = " destination 48.20000 11.65000 1000 m\n"


# The route's avoid areas are drawn as polygons whose element ids carry this tag.
ROUTE_AREA_TAG = "10010000"


def main_view_polygons(journal):
    if not os.path.exists(journal):
        return []
    with open(journal) as f:
        lines = [line.split() for line in f.read().splitlines()]
    return [line[3] for line in lines if line[:3] == ["view", "0", "CreatePolygon"]]


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "map-journal.txt")
        os.environ["QZ_MAP_JOURNAL"] = journal
        changed = session(host, config, client, state,
                          [["route", "--criterion", "SHORT", "--toll-roads", "OFF",
                            "--hov-passengers", "3", "--more-routes", "ALTERNATIVE",
                            "--alternatives", "--to", "48.2", "11.65",
                            "--avoid-area", "destination", "48.2", "11.65", "1000"]])[-1]
        for line in (BUILT_IN + "\n", "applied " + CHANGED + "\n", AREA,
                     "RouteCalculationStatus: COMPLETED", "unfulfilled: BLOCKING_AREAS\n",
                     # The engine's alternatives: the main route and two beside it.
                     "more routes: COMPLETED ROUTE_AVAILABLE, 3 routes listed",
                     "distance: "):
            if line not in changed:
                raise SystemExit("the client's output lacks %r" % line)
        drawn = len(main_view_polygons(journal))
        restarted = session(host, config, client, state, [["route", "--settings-only"]])[-1]
        if CHANGED + "\n" not in restarted or "applied" in restarted:
            raise SystemExit("the route settings were not kept over a restart: %r" % restarted)
        kept = [line for line in changed.splitlines() if line.startswith("avoid area ")]
        if kept != [line for line in restarted.splitlines() if line.startswith("avoid area ")]:
            raise SystemExit("the avoid area was not kept over a restart: %r" % restarted)
        again = main_view_polygons(journal)[drawn:]
        if not any(element.startswith(ROUTE_AREA_TAG) for element in again):
            raise SystemExit("the stored avoid area was not drawn on the map after the restart: %r"
                             % again)
    print("route settings and an avoid area were changed, used and kept over a restart, the area "
          "drawn again")


if __name__ == "__main__":
    main()
