#!/usr/bin/python3
"""Rows in the order a user may type them: `position --demo` leaves demo mode on, then `road` and
`guide` each guide a drive of their own. In demo mode the simulation takes the guided route over
and guidance is told active once more; the commands follow their drive on, and do not take that
for another client's StartGuidance.

    host_demo_then_drive.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        shown = session(host, config, client, state,
                        [["position", "--demo", "--count", "2"],
                         ["road", "--follow", "20"],
                         ["guide", "--follow", "15"]], timeout=90)
    for command, output in zip(("road", "guide"), shown[2:]):
        if "guidance stopped (--follow)" not in output:
            raise SystemExit("%s did not follow its own drive in demo mode: %r" % (command, output))
    print("road and guide followed their drives in demo mode")


if __name__ == "__main__":
    main()
