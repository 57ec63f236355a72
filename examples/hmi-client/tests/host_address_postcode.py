#!/usr/bin/python3
"""Geocoding through the host with the stand-in engine: the example client lists the addresses
of a post code (a partial one finds nothing: post codes are completed whole), finds the address at a coordinate and that address's coordinate,
then enters a street and its cross road over JSON, found by the cross road's search text.

    host_address_postcode.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        output = session(host, config, client, state,
                         [["address", "--postcode", "62701", "--geocode", "51.5240", "-0.1590",
                           "--country", "United States", "--city", "Springfield",
                           "--street", "Main Street", "--house", "", "--crossing",
                           "Elm Street"]])[-1]
    for line in (
            "post code 62701: United States Illinois Springfield 62701 (1)",
            "address at (51.5240, -0.1590): London, England, United Kingdom",
            "coordinate of London: (51.5238, -0.1585)",
            "CROSS_STREET 'El': Elm Street and Main Street",
            "  selected cross road Elm Street",
            "valid destination: true",
            "current location: Illinois, Springfield, Main Street"):
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)
    print("a post code, a coordinate and a cross road were resolved over JSON")


if __name__ == "__main__":
    main()
