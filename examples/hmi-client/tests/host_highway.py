#!/usr/bin/python3
"""Motorway entries and exits through the host with the stand-in engine: with a route from the
vehicle in Ulm to Munich calculated, the example client starts the entry/exit input over JSON,
gets the first entry and the last exit as the default pair and both lists in route order, chooses
another exit and entry, and sees an entry behind the chosen exit refused.

    host_highway.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        shown = session(host, config, client, state, [
            ["route", "--to", "48.1372", "11.6000"],
            ["highway", "--select-exit", "7", "--select-entry", "6"]])[-1]
    lines = shown.splitlines()
    expected = [
        "default pair: Ulm-Ost -> Muenchen-Obermenzing",
        "entries: 12, default 0", "  0 Ulm-Ost", "  1 Elchingen (junction)",
        "  9 Odelzhausen", "  11 Muenchen-Obermenzing",
        "exits: 12, default 11", "  9 Sulzemoos", "  10 Muenchen-West (junction)",
        "chosen pair: Ulm-Ost -> Augsburg-Ost",
        "chosen pair: Augsburg-West -> Augsburg-Ost",
        "an entry behind the exit was refused",
    ]
    for line in expected:
        if line not in lines:
            raise SystemExit("the client's output lacks %r" % line)
    if "  9 Sulzemoos" in lines[:lines.index("exits: 12, default 11")]:
        raise SystemExit("an interchange without an entry was listed as one")
    print("the motorway's entries and exits along the route were listed and one of each chosen")


if __name__ == "__main__":
    main()
