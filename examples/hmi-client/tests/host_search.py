#!/usr/bin/python3
"""A free-text search through the host with the stand-in engine: the example client walks the
start-up road, runs a search session for "Main Street" over JSON, pages through its results and
shows the details of one; a text that matches nothing ends with an empty page.

    host_search.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import sys
import tempfile

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        found, nothing = session(host, config, client, state,
                                 [["search", "Main Street", "--page-size", "4", "--pages", "2"],
                                  ["search", "Nowhere Lane"]])[-2:]
    for line in ("page 1: 4 of 6 results", "page 2: 2 of 6 results", "Main Street Diner",
                 "Main Street, Dallas", "details of [", "left the search input"):
        if line not in found:
            raise SystemExit("the client's output lacks %r" % line)
    indexes = re.findall(r"^  \[(\d+)\]", found, re.MULTILINE)
    if len(indexes) != 6 or len(set(indexes)) != 6:
        raise SystemExit("the two pages do not hold six different results: %r" % indexes)
    if "no results" not in nothing:
        raise SystemExit("a search for nothing did not end empty")
    print("a search was paged through and one result's details were shown")


if __name__ == "__main__":
    main()
