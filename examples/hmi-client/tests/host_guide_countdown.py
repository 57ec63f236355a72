#!/usr/bin/python3
"""The next maneuver's countdown through the host with the stand-in engine: as the vehicle
nears the first maneuver its distance shrinks in display steps and its time with it, and an
update is only sent when what it shows changed.

    host_guide_countdown.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

LINE = re.compile(r"^countdown: (.*) in (\d+) m \((\d+) s\)$")


def step(metres):
    """The display step of a distance."""
    return 10 if metres < 200 else 50 if metres < 1000 else 100 if metres <= 9999 else 1000


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        drive = session(host, config, client, state, [["guide", "--countdown"]],
                        ["--pellium.demo_speed=100"])[-1]
    updates = []
    for line in drive.splitlines():
        match = LINE.match(line)
        if match and match.group(1) == "Street 1":
            updates.append((int(match.group(2)), int(match.group(3))))
    if len(updates) < 3:
        raise SystemExit("too few updates of the first maneuver: %r" % drive)
    for (metres, seconds), (later_metres, later_seconds) in zip(updates, updates[1:]):
        if (metres, seconds) == (later_metres, later_seconds):
            raise SystemExit("an update that changed nothing: %r" % updates)
        if later_metres > metres or later_seconds > seconds:
            raise SystemExit("the countdown went up: %r" % updates)
    for metres, seconds in updates:
        if metres % step(metres) != 0 or seconds <= 0:
            raise SystemExit("not a display distance or no time: %r" % updates)
    if "guidance active: false" not in drive:
        raise SystemExit("guidance did not end: %r" % drive)
    print("the first maneuver counted down in %d updates, from %d m (%d s)" % (
        len(updates), updates[0][0], updates[0][1]))


if __name__ == "__main__":
    main()
