#!/usr/bin/python3
"""Tracking dots through the host with the stand-in engine: with the engine's positions asked
for (IVI_REG_ENABLE map_track_pos), the main view records the vehicle's place and draws its dot;
the example client reads the published settings (shown, 200 m) and deletes every dot, which
the stand-in's map journal (QZ_MAP_JOURNAL) shows removed from view 0.

With --factory-reset, the driven track and the factory reset: the place recorded in one run is
drawn again by the next one (kept in the settings), where the client asks for the factory reset
(Lifecycle RestoreFactorySettings); a third run draws no dot: the track went with the reset.

    host_map_track.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--factory-reset]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


TRACK_POSITIONS = "--IVI_REG_ENABLE.map_track_pos=true"
FACTORY_RESET = ["call", "Lifecycle.RestoreFactorySettings",
                 '{"restoreType": "USER_DATA", "userProfileGroup": "CURRENT_USER"}']


def main_view(journal):
    """What view 0 was asked to do, one list of words a request."""
    if not os.path.exists(journal):
        return []
    with open(journal) as f:
        lines = [line.split() for line in f.read().splitlines()]
    return [line[2:] for line in lines if line[:2] == ["view", "0"]]


def dots_drawn(entries):
    # Dot ids carry the tag 0xABAB in their upper half (the stand-in writes ids as numbers).
    return [entry[1] for entry in entries if entry[0] == "CreateIcons" and entry[1].startswith("abab")]


def factory_reset(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        def run(name, commands, arguments=()):
            journal = os.path.join(state, name + "-journal.txt")
            os.environ["QZ_MAP_JOURNAL"] = journal
            output = session(host, config, client, state, commands, arguments)
            return output, main_view(journal)

        _, recorded = run("recorded", [["map", "--show"]], [TRACK_POSITIONS])
        if not dots_drawn(recorded):
            raise SystemExit("no tracking dot was drawn while driving: %r" % recorded)
        # The session fails unless the reset is answered with a result.
        _, again = run("kept", [["map", "--show"], FACTORY_RESET])
        kept = dots_drawn(again)
        if not kept:
            raise SystemExit("the next run did not draw the stored track: %r" % again)
        _, after = run("after", [["map", "--show"]])
        if dots_drawn(after):
            raise SystemExit("the track outlived the factory reset: %r" % dots_drawn(after))
    print("the driven track was kept over a restart and went with the factory reset")


def main():
    host, config, client = sys.argv[1:4]
    if sys.argv[4:] == ["--factory-reset"]:
        factory_reset(host, config, client)
        return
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
