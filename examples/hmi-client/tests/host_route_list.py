#!/usr/bin/python3
"""The route list through the host with the stand-in engine: the example client calculates a
route through a waypoint over JSON, starts guidance and the route list, reads the whole list
with the travel time to each entry's start and the distance to its end and its icon (none: no
entry is a facility), then page by page; as the
stand-in drives, the passed entries leave the list in driving order.

    host_route_list.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        run = session(host, config, client, state, [["route-list", "--page-size", "2"]],
                      ["--pellium.demo_speed=40"])[-1]
    lines = run.splitlines()
    order = ["ROADNAME Street 1", "ROADNAME Street 2", "ROADNAME Street 3", "WAYPOINT waypoint",
             "ROADNAME Street 4", "ROADNAME Street 5", "ROADNAME Street 6",
             "DESTINATION destination"]
    names = [entry.split(" ", 1)[1] for entry in order]
    heading = [line for line in lines if re.match(r"^route list: \d+ entries$", line)]
    if "guidance active: true" not in lines or not heading:
        raise SystemExit("no route list: %r" % run)
    count = int(heading[0].split()[2])
    # From the car to the destination: the roads of the first leg, the waypoint, the roads of
    # the second leg and the destination, each with the time from the car to its start and the
    # distance to its end (the car may have left the first road behind before the list came,
    # under load).
    entries = lines[lines.index(heading[0]) + 1:][:count]
    pattern = re.compile(r"^  (\w+ [\w ]+?) starts in (\d+) s, ends in (\d+) m, (\d+) m long$")
    parsed = [pattern.match(e) for e in entries]
    if count < 7 or None in parsed or [m.group(1) for m in parsed] != order[-count:]:
        raise SystemExit("the route list is not the route in driving order: %r" % entries)
    seconds = [int(m.group(2)) for m in parsed]
    metres = [int(m.group(3)) for m in parsed]
    lengths = dict(zip(names[-count:], (int(m.group(4)) for m in parsed)))
    if metres != sorted(metres) or seconds != sorted(seconds) or seconds[-1] <= 0:
        raise SystemExit("distances and times do not grow away from the car: %r" % entries)
    # The road the car is on starts where the car is; the next one only after driving it.
    if seconds[0] != 0 or seconds[1] <= 0:
        raise SystemExit("the times are not those to each entry's start: %r" % entries)
    if min(lengths[n] for n in ("Street 2", "Street 3", "Street 4", "Street 5", "Street 6")) <= 0 \
            or lengths["waypoint"] != 0 or lengths["destination"] != 0:
        raise SystemExit("the roads have no length or the waypoints one: %r" % entries)
    # Only a service area, a motorway junction or a border crossing has an icon in the route
    # list; roads, the waypoint and the destination have none.
    icons = [line for line in lines if line.startswith("turn icons: ")]
    if not icons:
        raise SystemExit("no turn icons: %r" % run)
    shown = dict(zip([m.group(1) for m in parsed], icons[0][len("turn icons: "):].split(", ")))
    if set(shown.values()) != {"INVALID"}:
        raise SystemExit("entries that are no facility show an icon: %r" % shown)
    # Pages of two, each two neighbours of the route from its start index on (the car passing
    # an entry meanwhile moves the rest of the list up), the last one ending at the destination.
    pages = [line for line in lines if line.startswith("page from ")]
    if len(pages) != (count + 1) // 2:
        raise SystemExit("not every page came: %r" % pages)
    for page in pages:
        first, listed = page[len("page from "):].split(": ")
        listed = listed.split(", ")
        at = names.index(listed[0]) if listed[0] in names else -1
        if at < len(names) - count + int(first) or names[at:at + len(listed)] != listed:
            raise SystemExit("page %r is not part of the route from its start" % page)
    if not pages[-1].endswith("destination"):
        raise SystemExit("the last page does not end at the destination: %r" % pages)
    # The passed entries leave the list in driving order as the stand-in drives.
    passed = [line.split(": ", 1)[1].split(" (")[0] for line in lines if line.startswith("passed: ")]
    first_shown = names[-count:]
    if len(passed) < 3 or passed != first_shown[:len(passed)]:
        raise SystemExit("the entries were not passed in driving order: %r" % passed)
    for line in ("guidance active: false", "route list stopped"):
        if line not in lines:
            raise SystemExit("the drive lacks %r" % line)
    print("the route list was paged and followed the car to the destination")


if __name__ == "__main__":
    main()
