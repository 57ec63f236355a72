#!/usr/bin/python3
"""POIs through the host with the stand-in engine: the example client walks the start-up road,
searches the charging stations around the vehicle over JSON and gets them nearest first with the
details of the nearest, stores it as the user's own charging station and sees it listed; a search
of petrol stations finds the two nearby and hands the nearest to the location input as the
current location; a keyword search finds the POIs by name; with a route
calculated, a search along it finds the charging stations ahead on the way to Munich; an EV filter
set over JSON narrows the charging stations and, with a POI shortcut stored, is still in force
after a restart of the host, as are the charging stations stored as the user's own.

    host_poi.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def expect(output, lines):
    for line in lines:
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        stations, petrol, named, _, along, filtered = session(host, config, client, state, [
            ["poi"], ["poi", "--category", "PETROL_STATION", "--set-location",
                                  "--store-shortcut", "0"],
            ["poi", "--keyword", "hub"],
            ["route", "--to", "48.1372", "11.6000"], ["poi", "--along-route"],
            ["poi", "--ev-filter", "quickCharge", "--member", "Voltline"]])[-6:]
        restarted = session(host, config, client, state, [["poi"]])[-1]
    expect(named, ("keyword 'hub': 2 found", "0 Charge Hub Ulm Hauptbahnhof",
                   "1 Charge Hub Neu-Ulm"))
    expect(along, ("EV_CHARGING_STATION along the route:", "Charge Hub Neu-Ulm",
                   "Charge Hub Muenchen Zentrum", "Isartor Charging"))
    if "Donautal" in along:
        raise SystemExit("a charging station off the route was found along it")
    for shown in (filtered, restarted):
        expect(shown, ("EV filter: quickCharge, member of Voltline",
                       "EV_CHARGING_STATION: 1 found", "0 Charge Hub Ulm Hauptbahnhof"))
    expect(stations, ("shortcuts: ATM, EV charging station, Hospital",))
    expect(restarted, ("shortcuts: Petrol station, EV charging station, Hospital",))
    # The station stored by the first search is kept over the restart, and neither the filtered
    # search nor the one after the restart stores it again.
    for shown in (filtered, restarted):
        expect(shown, ("own charging station: Charge Hub Ulm Hauptbahnhof id 1 (stored before)",
                       "own charging stations: 1 (SUCCESS)"))
    if "EV filter: none" not in stations:
        raise SystemExit("a new host started with an EV filter")
    for line in ("EV_CHARGING_STATION: 3 found", "0 Charge Hub Ulm Hauptbahnhof",
                 "2 Donautal Rapid Charge", "EVS_CONNECTOR: CCS",
                 "PHONE_NO: +49 731 100109",
                 "own charging station: Charge Hub Ulm Hauptbahnhof id 1",
                 "own charging stations: 1 (SUCCESS)"):
        if line not in stations:
            raise SystemExit("the charging-station output lacks %r" % line)
    for line in ("PETROL_STATION: 2 found", "0 Fuel Point Ulm Mitte", "1 Danube Fuel",
                 "current location: Fuel Point Ulm Mitte (48.4001, 9.9870)",
                 "shortcuts: Petrol station, EV charging station, Hospital"):
        if line not in petrol:
            raise SystemExit("the petrol-station output lacks %r" % line)
    print("POIs were found around the vehicle, by keyword and along the route, a charging "
          "station was stored as the user's own, and the EV filter was kept over a restart")


if __name__ == "__main__":
    main()
