#!/usr/bin/python3
"""A free-text search through the host with the stand-in engine: the example client walks the
start-up road, runs a search session for "Main Street" over JSON, pages through its results and
shows the details of one; a text that matches nothing ends with an empty page; a result chosen
in a third search becomes the current location and a route is calculated to it. The searched
texts are kept in the history over a restart of the host, most often searched first, until the
history is cleared.

    host_search.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        found, nothing, chosen = session(
            host, config, client, state,
            [["search", "Main Street", "--page-size", "4", "--pages", "2"],
             ["search", "Nowhere Lane", "--history", "main"],
             ["search", "Leopoldstraße", "--route"]])[-3:]
        again = session(host, config, client, state,
                        [["search", "Main Street", "--pages", "1", "--history", "",
                          "--clear-history"],
                         ["search", "Nowhere Lane", "--history", ""]])[-2:]
    for line in ("page 1: 4 of 6 results", "page 2: 2 of 6 results", "Main Street Diner",
                 "Main Street, Dallas", "details of [", "left the search input"):
        if line not in found:
            raise SystemExit("the client's output lacks %r" % line)
    indexes = re.findall(r"^  \[(\d+)\]", found, re.MULTILINE)
    if len(indexes) != 6 or len(set(indexes)) != 6:
        raise SystemExit("the two pages do not hold six different results: %r" % indexes)
    if "no results" not in nothing:
        raise SystemExit("a search for nothing did not end empty")
    if "history 'main': Main Street\n" not in nothing:
        raise SystemExit("the history does not hold the text searched for: %r" % nothing)
    for line in ("current location: ", "route to the chosen location: COMPLETED ROUTE_AVAILABLE"):
        if line not in chosen:
            raise SystemExit("the chosen result was not routed to: %r lacks %r" % (chosen, line))
    # After the restart: "Main Street" searched twice comes first; the others, searched once,
    # follow in an order of their search times (equal within a second).
    kept = re.search(r"^history '': (.*)$", again[0], re.MULTILINE)
    if kept is None or kept.group(1).split(" | ")[0] != "Main Street" or \
            sorted(kept.group(1).split(" | ")) != ["Leopoldstraße", "Main Street", "Nowhere Lane"]:
        raise SystemExit("the history was not kept over the restart: %r" % again[0])
    if "history '': Nowhere Lane\n" not in again[1]:
        raise SystemExit("the history was not cleared: %r" % again[1])
    print("a search was paged through and one result's details were shown, a chosen result was "
          "routed to, and the history was kept over a restart until cleared")


if __name__ == "__main__":
    main()
