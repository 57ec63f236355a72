#!/usr/bin/python3
"""The engineering menu through the host: with the engineering switch on, the example client
enters the menu, lists the main page, selects the geofence test and sees the entry's text turn
over, and runs a VICS debug command line, which is answered, and a DSSS one, whose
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
        outputs = session(host, config, client, state,
                          [["engineering", "--entry", "6",
                            "--vics-command", "setIRConnectionStatus 1",
                            "--dsss-command", "SafeDrivingEvent 16"],
                           ["engineering", "--entry", "1", "--expect", "Fingerprint: "]],
                          ["--engineering.enabled=true"], timeout=100)
    output, database = outputs[-2], outputs[-1]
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
    print("the engineering menu was listed, one entry changed and the database page shown")


if __name__ == "__main__":
    main()
