#!/usr/bin/python3
"""Picking and moving the main map view through the host with the stand-in engine: the example
client picks at the view's centre and gets the POI, road and place there with their details
and their air distance from the vehicle,
pans the map by a drag and picks again further west, asks for the details, shows an icon from
the configured icon folder and is refused one outside it.

With --places it picks at the stand-in's accident in Aoyama instead (the traffic message and
the parking there, with their details), then calculates a route, picks at its destination and
has it highlighted (the highlight is in the stand-in's map journal, QZ_MAP_JOURNAL), and picks
at the accident again in imperial units (the air distance in miles).

    host_map_pick.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--places]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def places(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "map.journal")
        os.environ["QZ_MAP_JOURNAL"] = journal
        shown = session(host, config, client, state,
                        [["map-pick", "--at", "35.6727", "139.7240"],
                         ["map-pick", "--destination", "48.2", "11.65"],
                         ["map-pick", "--at", "35.6727", "139.7240", "--unit-system", "IMPERIAL"]])
        for line in ("TRAFFIC_ICON: Accident, Route 246, Aoyama 1-chome (description=Accident "
                     "Route 246, Aoyama 1-chome left lane closed)",
                     "VICS_PARKING: Aoyama 1-chome Parking (description=24 h, 300 yen per 30 min)",
                     "POI: Cafe am Marienplatz"):
            if line not in shown[1]:
                raise SystemExit("the pick at the accident lacks %r" % line)
        if "TRAFFIC_ICON" in shown[2] or "VICS_PARKING" in shown[2]:
            raise SystemExit("the pick at the destination found the accident's icons")
        for line in ("DESTINATION: DESTINATION  (", "number=0, segment=1", "highlighted: 1 destinations"):
            if line not in shown[2]:
                raise SystemExit("the pick at the destination lacks %r" % line)
        # The same place, far from the vehicle, in miles once the HMI chose imperial units.
        for output, unit in ((shown[1], "km"), (shown[3], "mi")):
            if not re.search(r"air distance from the vehicle: [0-9.]+%s," % unit, output):
                raise SystemExit("the air distance is not in %s: %r" % (unit, output))
        with open(journal) as f:
            highlights = [l.split()[2:] for l in f if l.split()[2:3] == ["HighlightElements"]]
        if len(highlights) != 1 or len(highlights[0]) != 2 or not highlights[0][1].startswith("11:"):
            raise SystemExit("the map journal's highlights are %r" % highlights)
    print("the traffic message and the parking were picked with their details, and the picked "
          "destination was highlighted")


def main():
    host, config, client = sys.argv[1:4]
    if "--places" in sys.argv[4:]:
        return places(host, config, client)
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
