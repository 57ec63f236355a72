#!/usr/bin/python3
"""The driver's avoid areas in the main map view through the host with the stand-in engine: the
example client shows a preview square and removes it, adds an area from the overlay's extent,
widens it, hides and shows it; after a restart of the host the area is still listed and drawn
when the view is shown, and is then deleted. The stand-in's map journal (QZ_MAP_JOURNAL) shows
what the main view drew and removed.

    host_map_avoid.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

# The first stored area's polygon element id as the journal writes it.
AREA = "0000000000111111"


def main_view(journal):
    with open(journal) as f:
        lines = [line.split() for line in f.read().splitlines()]
    return [line[2:] for line in lines if line[:2] == ["view", "0"]]


def expect(output, lines):
    for line in lines:
        if line not in output:
            raise SystemExit("the client's output lacks %r:\n%s" % (line, output))


def main():
    host, config, client = sys.argv[1:4]
    # Figures that are none are refused with the usage, before any host is asked.
    for words, said in ((["--add", "Roadworks", "100", "wide"], "--add takes NAME FROM_X TO_X"),
                        (["--preview", "48.137", "east", "1000"],
                         "--preview takes LATITUDE LONGITUDE EDGE")):
        run = subprocess.run([sys.executable, client, "--port", "1", "map-avoid"] + words,
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 2 or said not in run.stderr:
            raise SystemExit("map-avoid %s: status %d, %r" % (words, run.returncode, run.stderr))
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "map-journal.txt")
        os.environ["QZ_MAP_JOURNAL"] = journal
        first = session(host, config, client, state,
                        [["map-avoid", "--preview", "48.137", "11.576", "1000",
                          "--add", "Roadworks", "100", "350", "--edit-to", "500"]])[-1]
        expect(first, ["preview shown: 1000 m", "preview removed", "avoid area added: 1 Roadworks",
                       "avoid area edited: 1 to 400 pixels", "avoid area hidden: 1",
                       "avoid area shown: 1", "avoid areas: 1 Roadworks"])
        drawn = main_view(journal)
        previews = [e for e in drawn if e[0] == "CreatePolygon" and e[3] == "1"]
        if len(previews) != 1 or not previews[0][1].startswith("10010000"):
            raise SystemExit("the preview was not drawn as one square keeping freeways out: %r"
                             % drawn)
        if not any(e[0] == "DestroyElements" and previews[0][1] in e[1:] for e in drawn):
            raise SystemExit("the preview was not removed: %r" % drawn)
        squares = [e for e in drawn if e[0] == "CreatePolygon" and e[1] == AREA]
        # Added, then drawn again widened.
        if len(squares) != 2 or any(len(e) != 8 or e[3] != "3" for e in squares):
            raise SystemExit("the area was not drawn, then redrawn when edited: %r" % squares)
        # Camera moves (showing an area centres it) draw nothing.
        shapes = [e for e in drawn if e[0] != "SetCameraPosition"]
        if shapes[-1][:2] != ["DestroyElements", AREA]:
            raise SystemExit("the hidden area is still drawn: %r" % drawn[-3:])
        count = len(drawn)

        second = session(host, config, client, state, [["map-avoid", "--delete", "Roadworks"]])[-1]
        expect(second, ["avoid areas: 1 Roadworks", "avoid area deleted: Roadworks"])
        after = main_view(journal)[count:]
        redrawn = [i for i, e in enumerate(after) if e[0] == "CreatePolygon" and e[1] == AREA]
        if not redrawn or after[redrawn[0]][2:] != squares[-1][2:]:
            raise SystemExit("the stored area was not drawn again after the restart: %r" % after)
        if not any(e[0] == "DestroyElements" and AREA in e[1:] for e in after[redrawn[-1]:]):
            raise SystemExit("the deleted area's square was not removed: %r" % after)
    print("the preview came and went; the area was added, widened, hidden, shown, kept over a "
          "restart, drawn again and deleted")


if __name__ == "__main__":
    main()
