#!/usr/bin/python3
"""A map-data update through the host: with a medium folder holding "NaviUpdate" (its
METADATA.JSON and two packages), the example client walks the start-up road, points the update
at the medium, cancels the offer and is offered again, lists the available updates and installs
one of them with its progress signals to the end.

    host_update.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import json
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


def make_medium(root):
    folder = os.path.join(root, "NaviUpdate")
    os.makedirs(os.path.join(folder, "maps"))
    for name in ("maps/region1.pkg", "maps/region2.pkg"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * 1024)
    with open(os.path.join(folder, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": ["maps/region1.pkg", "maps/region2.pkg"]}, f)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryDirectory() as medium:
        make_medium(medium)
        output = session(host, config, client, state, [["update", "--media", medium]],
                         ["--IVI.dbupdate_demo_success=true"], timeout=150)[-1]
    for line in ("medium: device", "available: 2 updates", "selected: 1 of 2",
                 "update: DOWNLOAD_IN_PROGRESS", "update: INSTALLATION_IN_PROGRESS",
                 "update finished", "offer cancelled"):
        if line not in output:
            raise SystemExit("the client did not report %r" % line)
    if output.count("available: 2 updates") != 2:
        raise SystemExit("the update was not offered again after the cancel")
    print("an offer was cancelled, the next one listed and installed to the end")


if __name__ == "__main__":
    main()
