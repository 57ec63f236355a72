#!/usr/bin/python3
"""The highway list through the host with the stand-in engine: the example client calculates a
route from Munich along the map's motorway over JSON, starts guidance and the highway list; the route's
first motorway entry and last exit are the entry/exit default; once the car is on the motorway
the list holds the facilities ahead up to the exit the route leaves by, each of its kind (an
exit-only interchange apart from full ones), with the distance and time to each and no toll or
congestion (the list has none), page by page; as the stand-in drives, the passed facilities leave
the list in driving order, and the stopped list is empty.

The turn icons of the two lists along the motorway, as the facilities' kinds give them: the
route list's motorway junction shows MOTORWAY_INTERSECTION and its roads, interchanges and
stops none (INVALID); a highway-list facility shows the icon of the maneuver there, and the
list's road book holds no maneuvers: none (INVALID).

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


# The route list of the same drive, through a stop in Munich first: shown, then guidance
# stopped at once (--follow 1).
ROUTE_LIST = ["route-list", "--via", "48.14", "11.55", "--to", "48.262", "10.85",
              "--page-size", "40", "--follow", "1"]


def check_route_list_icons(run):
    lines = run.splitlines()
    heading = [line for line in lines if re.match(r"^route list: \d+ entries$", line)]
    icons = [line for line in lines if line.startswith("turn icons: ")]
    if not heading or not icons:
        raise SystemExit("no route list with its icons: %r" % run)
    start = lines.index(heading[0]) + 1
    kinds = [line.split()[0] for line in lines[start:start + int(heading[0].split()[2])]]
    shown = icons[0][len("turn icons: "):].split(", ")
    expected = ["MOTORWAY_INTERSECTION" if kind == "JUNCTION" else "INVALID" for kind in kinds]
    if "JUNCTION" not in kinds or shown != expected:
        raise SystemExit("the route list's icons are not its entries' kinds': %r, %r"
                         % (kinds, shown))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # Some seventy kilometres in about a minute.
        runs = session(host, config, client, state,
                       [IN_MUNICH, ROUTE_LIST, ["highway-list", "--page-size", "2"]],
                       ["--pellium.demo_speed=60"], timeout=150)
    check_route_list_icons(runs[-2])
    run = runs[-1]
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
            any(shown != "turn INVALID" for _, shown in details):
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
