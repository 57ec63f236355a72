#!/usr/bin/python3
"""Tracking dots through the host with the stand-in engine: with the engine's positions asked
for (IVI_REG_ENABLE map_track_pos), the main view records the vehicle's place and draws its dot;
the example client reads the published settings (shown, 200 m) and deletes every dot, which
the stand-in's map journal (QZ_MAP_JOURNAL) shows removed from view 0.

    host_map_track.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        shown = session(host, config, client, state, [["map", "--show"], ["map-track"]],
                        ["--IVI_REG_ENABLE.map_track_pos=true"])[-1]
        for line in ("tracking dots: shown, TWO_HUNDRED_METER", "tracking dots deleted"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
        with open(journal) as f:
            lines = [line.split() for line in f.read().splitlines()]
    main_view = [line[2:] for line in lines if line[:2] == ["view", "0"]]
    # Dot ids carry the tag 0xABAB in their upper half (the stand-in writes ids as numbers).
    dots = [entry[1] for entry in main_view
            if entry[0] == "CreateIcons" and entry[1].startswith("abab")]
    if not dots:
        raise SystemExit("no tracking dot was drawn on the main view: %r" % main_view)
    removed = {i for entry in main_view if entry[0] == "DestroyElements" for i in entry[1:]}
    if not set(dots) <= removed:
        raise SystemExit("the dots %r were not removed: %r" % (dots, main_view))
    print("tracking dots drawn and deleted: %d" % len(dots))


if __name__ == "__main__":
    main()
