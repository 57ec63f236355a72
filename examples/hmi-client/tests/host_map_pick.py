#!/usr/bin/python3
"""Picking and moving the main map view through the host with the stand-in engine: the example
client picks at the view's centre and gets the POI, road and place there with their details
and their air distance from the vehicle,
pans the map by a drag and picks again further west, asks for the details, shows an icon from
the configured icon folder and is refused one outside it.

    host_map_pick.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        icons = os.path.join(state, "icons")
        os.makedirs(icons)
        with open(os.path.join(icons, "flag.png"), "wb") as f:
            f.write(b"\x89PNG\r\n")
        with open(os.path.join(state, "secret.png"), "wb") as f:
            f.write(b"\x89PNG\r\n")
        shown = session(host, config, client, state,
                        [["map-pick", "--icon", "flag.png", "--refused", "../secret.png"]],
                        ["--IVI.icon_resource_path=" + icons])[-1]
        for line in ("picked at 48.13715 11.57612: 3 results",
                     "POI: Cafe am Marienplatz (NAME=Cafe am Marienplatz; "
                     "ADDRESS=Marienplatz 8, 80331 Munich; PHONE_NO=+49 89 2900810",
                     "ROAD: Munich, Kaufingerstrasse", "GEO_POS: Munich, Altstadt, 8",
                     "air distance from the vehicle: ", "panned: west", "details: 3 results", "icon shown: flag.png",
                     "icon refused: ../secret.png"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
    print("the main view was picked with details, panned and picked again, and showed only "
          "the icon from its folder")


if __name__ == "__main__":
    main()
