#!/usr/bin/python3
"""The highway list through the host with the stand-in engine: the example client calculates a
route from Munich along the map's motorway over JSON, starts guidance and the highway list; the route's
first motorway entry and last exit are the entry/exit default; once the car is on the motorway
the list holds the facilities ahead up to the exit the route leaves by, each of its kind (an
exit-only interchange apart from full ones), with the distance and time to each and no toll or
congestion (the list has none), page by page; as the stand-in drives, the passed facilities leave
the list in driving order, and the stopped list is empty.

    host_highway_list.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import IN_MUNICH, session  # noqa: E402  (exits 77 without python3-websockets)

# From Munich towards Augsburg: on at Muenchen-Obermenzing, then these, off at Augsburg-Ost;
# Sulzemoos has only its exit.
AHEAD = [("JUNCTION", "Muenchen-West"), ("INTERCHANGE_OUT", "Sulzemoos"), ("INTERCHANGE", "Dasing"),
         ("TOLLGATE_IN", "Toll gate"), ("INTERCHANGE", "Augsburg-Ost")]
ENDS = "first entry and last exit: Muenchen-Obermenzing -> Augsburg-Ost"


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # Some seventy kilometres in about a minute.
        run = session(host, config, client, state, [IN_MUNICH, ["highway-list", "--page-size", "2"]],
                      ["--pellium.demo_speed=60"], timeout=150)[-1]
    lines = run.splitlines()
    heading = [line for line in lines if re.match(r"^highway list: \d+ entries$", line)]
    if "guidance active: true" not in lines or not heading:
        raise SystemExit("no highway list: %r" % run)
    if ENDS not in lines:
        raise SystemExit("the route's first entry and last exit are missing: %r" % run)
    count = int(heading[0].split()[2])
    # The facilities still ahead when the list came: the last ones of the stretch.
    expected = AHEAD[len(AHEAD) - count:] if 0 < count <= len(AHEAD) else None
    start = lines.index(heading[0]) + 1
    entries = lines[start:start + count]
    pattern = re.compile(r"^  (\w+) (.+) in (\d+) m \((\d+) s\)$")
    parsed = [pattern.match(e) for e in entries]
    if expected is None or not all(parsed) or \
            [(m.group(1), m.group(2)) for m in parsed] != expected:
        raise SystemExit("the highway list is not the stretch ahead: %r" % entries)
    metres = [int(m.group(3)) for m in parsed]
    seconds = [int(m.group(4)) for m in parsed]
    if metres != sorted(metres) or seconds != sorted(seconds) or min(seconds) <= 0:
        raise SystemExit("distances and times do not grow along the motorway: %r" % entries)
    # Each facility with its turn icon only: the list gives no toll and no congestion.
    details = []
    for line in lines[start + count:]:
        m = re.match(r"^  (.+): (.*)$", line)
        if not m or not m.group(2).startswith(("toll ", "congestion ", "turn ")):
            break
        details.append((m.group(1), m.group(2)))
    if sorted(name for name, _ in details) != sorted(name for _, name in expected) or \
            any(not re.match(r"^turn \w+$", shown) for _, shown in details):
        raise SystemExit("the facilities show what the list does not give: %r" % details)
    # Pages of two, in list order.
    names = [name for _, name in expected]
    pages = [line for line in lines if line.startswith("page from ")]
    wanted = ["page from %d: %s" % (i, ", ".join(names[i:i + 2])) for i in range(0, count, 2)]
    if pages != wanted:
        raise SystemExit("the pages are wrong: %r, not %r" % (pages, wanted))
    # The facilities go in driving order until the car has left the motorway.
    passed = [line.split(": ", 1)[1].split(" (")[0] for line in lines if line.startswith("passed: ")]
    if passed != names:
        raise SystemExit("the facilities were not passed in driving order: %r" % passed)
    for line in ("guidance active: false", "highway list stopped: 0 entries"):
        if line not in lines:
            raise SystemExit("the drive lacks %r" % line)
    print("the highway list was paged and followed the car along the motorway")


if __name__ == "__main__":
    main()
