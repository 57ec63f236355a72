#!/usr/bin/python3
"""The main map view moved by the HMI through the host with the stand-in engine: the example
client centres it on a place and on a screen point, scrolls it to a point, flicks it until the
view reports the flick finished and switches the cross-hair on and off; after each move the
geo position of the view's middle, read back over JSON, went the expected way.

    host_map_move.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        shown = session(host, config, client, state, [["map-move"]])[-1]
    for line in ("centred on 48.20000 11.60000", "centred on a point right of the middle: east",
                 "scrolled to a point above the middle: north", "flick finished", "cross-hair on",
                 "cross-hair off"):
        if line not in shown:
            raise SystemExit("the client's output lacks %r:\n%s" % (line, shown))
    print("the view was centred, scrolled and flicked as asked, and its cross-hair switched")


if __name__ == "__main__":
    main()
