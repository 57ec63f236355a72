#!/usr/bin/python3
"""The engineering menu through the host: with the engineering switch on, the example client
enters the menu, lists the main page, selects the geofence test, which draws the test fence
around the vehicle in the main map view, and sees the entry's text turn over, switches
statistical traffic information on, which the route controller keeps, and runs a VICS debug command line, which is answered, and a DSSS one, whose
safe-driving events the safety controller pushes over JSON; then it opens the database page,
which shows the engine's information on the installed map database.

    host_engineering.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        outputs = session(host, config, client, state,
                          [["engineering", "--entry", "6",
                            "--vics-command", "setIRConnectionStatus 1",
                            "--dsss-command", "SafeDrivingEvent 16"],
                           ["engineering", "--entry", "5"],
                           ["engineering", "--entry", "1", "--expect", "Fingerprint: "]],
                          ["--engineering.enabled=true"], timeout=100)
        with open(journal) as f:
            main_view = [line.split()[2:] for line in f.read().splitlines()
                         if line.split()[:2] == ["view", "0"]]
    output, statistical, database = outputs[-3], outputs[-2], outputs[-1]
    # The circular test fence, 800 m around the vehicle.
    circles = [entry for entry in main_view if entry[0] == "CreateCircle"]
    if len(circles) != 1 or circles[0][-1] != "800":
        raise SystemExit("the geofence test drew no 800 m circle in the main view: %r" % circles)
    # Switched on; entered again, the menu reads the route controller's setting.
    for line in ("  5 Enable statistical traffic information", "selected entry 5",
                 "  5 Disable statistical traffic information"):
        if line not in statistical:
            raise SystemExit("the statistical traffic entry did not report %r" % line)
    if "  5 Disable statistical traffic information" not in database.split("selected entry")[0]:
        raise SystemExit("the menu entered again lost the statistical traffic setting")
    for line in ("menu: NAVIGATION (level 0)", "  0 Software version",
                 "  6 Test circular GeoFence (STAY IN)", "selected entry 6",
                 "  6 Test rectangular GeoFence (KEEP OUT)",
                 "  8 Deactivate NAV DLT logging",
                 'debug command answered: {"debugCommandResult": ""}',
                 'DSSS command answered: {"debugCommandResult": ""}',
                 "safe driving events: 16"):
        if line not in output:
            raise SystemExit("the client did not report %r" % line)
    for line in ("menu: NAVIGATION DATABASE (level 1)", "  QZ_NDS 2026.06", "  QZ Maps",
                 "  Fingerprint: 0f1e2d3c"):
        if line not in database:
            raise SystemExit("the database page did not show %r" % line)
    print("the engineering menu was listed, the geofence tested, statistical traffic switched on "
          "and the database page shown")


if __name__ == "__main__":
    main()
