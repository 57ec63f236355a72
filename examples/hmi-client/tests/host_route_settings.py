#!/usr/bin/python3
"""Route settings through the host with the stand-in engine: the example client changes the
route criterion, the toll-road option and the HOV passenger count over JSON and applies them; a
route is calculated with them; after a restart of the host the settings are still there.

    host_route_settings.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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

BUILT_IN = "route settings: criterion FAST, toll roads ON, HOV passengers 0"
CHANGED = "route settings: criterion SHORT, toll roads OFF, HOV passengers 3"


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        changed = session(host, config, client, state,
                          [["route", "--criterion", "SHORT", "--toll-roads", "OFF",
                            "--hov-passengers", "3"]])[-1]
        for line in (BUILT_IN + "\n", "applied " + CHANGED + "\n",
                     "RouteCalculationStatus: COMPLETED", "distance: "):
            if line not in changed:
                raise SystemExit("the client's output lacks %r" % line)
        restarted = session(host, config, client, state, [["route", "--settings-only"]])[-1]
        if CHANGED + "\n" not in restarted or "applied" in restarted:
            raise SystemExit("the route settings were not kept over a restart: %r" % restarted)
    print("route settings were changed, used and kept over a restart")


if __name__ == "__main__":
    main()
