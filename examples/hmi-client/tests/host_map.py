#!/usr/bin/python3
"""The main map view through the host with the stand-in engine: the example client walks the
start-up road, shows the main view following the vehicle, zooms out, turns it heading up in
3D, frees and links its camera and splits the screen over JSON, and sees each attribute's new
value; then it prepares, shows, walks and cancels the street view and the satellite images and
sees their image status; the host is stopped and started again, and the view comes back at the scale and in the
representation left.

    host_map.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        first = session(host, config, client, state, [["map", "--pictures"]])[-1]
        for line in ("MapCameraModeInfo: CARSOR", "MapScaleId: 5, scale: 1km",
                     "MapRepresentationInfo: HEAD_UP _3D", "MapCameraModeInfo: FREE, linked: False",
                     "LinkedMode: linked: True", "MapScreenModeChange: DOUBLE",
                     "PrepareStreetViewStatusInfo: COMPLETE",
                     "street view walked, turned and cancelled",
                     "PrepareSatelliteViewInfo: COMPLETE", "satellite view cancelled"):
            if line not in first:
                raise SystemExit("the client's output lacks %r" % line)
        again = session(host, config, client, state, [["map", "--show"]])[-1]
        for line in ("scale: 1km", "representation: HEAD_UP _3D"):
            if line not in again:
                raise SystemExit("after the restart the output lacks %r" % line)
    print("the main map view was zoomed, turned, freed, linked and split, showed street view "
          "and satellite images, and kept its scale and representation over a restart")


if __name__ == "__main__":
    main()
