#!/usr/bin/python3
"""POIs through the host with the stand-in engine: the example client walks the start-up road,
searches the charging stations around the vehicle over JSON and gets them nearest first with the
details of the nearest, stores it as the user's own charging station and sees it listed; a search
of petrol stations finds the two nearby.

    host_poi.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        stations, petrol = session(host, config, client, state,
                                   [["poi"], ["poi", "--category", "PETROL_STATION"]])[-2:]
    for line in ("EV_CHARGING_STATION: 3 found", "0 Charge Hub Ulm Hauptbahnhof",
                 "2 Donautal Rapid Charge", "EVS_CONNECTOR: CCS",
                 "PHONE_NO: +49 731 100109",
                 "own charging station: Charge Hub Ulm Hauptbahnhof id 1",
                 "own charging stations: 1 (SUCCESS)"):
        if line not in stations:
            raise SystemExit("the charging-station output lacks %r" % line)
    for line in ("PETROL_STATION: 2 found", "0 Fuel Point Ulm Mitte", "1 Danube Fuel"):
        if line not in petrol:
            raise SystemExit("the petrol-station output lacks %r" % line)
    print("POIs were found around the vehicle with their details, and a charging station was "
          "stored as the user's own")


if __name__ == "__main__":
    main()
