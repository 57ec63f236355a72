#!/usr/bin/python3
"""A form-based address input through the host with the stand-in engine: the example client
walks the start-up road, enters country, city, street and house number over JSON with the
speller's next valid characters and each level's element list, and makes the address the
current location, and so other addresses after it on the same host; a second address is
handed to route calculation: as a tour, by RestoreRouteCalculation, and by
StartRouteCalculation (or guidance's StartRouteCalculationAndGuidance) with the set of routes
to it. A value a whole level does not offer fails at once, naming what it offers.

    host_address.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import (  # noqa: E402  (exits 77 without python3-websockets)
    kill_host, session, start_host, stop_host)


def refused_values(host, config, client):
    """Values the level's whole list lacks: the client fails with the list, not a wait."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p], log,
            dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            for args, said in (
                    (["--country", "DEU", "--city", "Berlin", "--street", "Unter", "--house", "1"],
                     "failed: no COUNTRY 'DEU' here: it offers Australia, Germany, United Kingdom, "
                     "United States, 日本"),
                    (["--country", "Germany", "--city", "München", "--street", "Leopoldstraße",
                      "--house", "1"],
                     "failed: no HOUSE_NUMBER '1' here: it offers 10, 77")):
                run = subprocess.run([sys.executable, client, "--port", str(port), "address"]
                                     + args, capture_output=True, text=True, timeout=60)
                text = run.stdout + run.stderr
                if run.returncode != 1 or said not in text or "within 20 s" in text:
                    raise SystemExit("%s: exit %d, %r lacks %r" % (args, run.returncode, text, said))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)


def main():
    host, config, client = sys.argv[1:4]
    # On one host: an address, then others after it, each from the input that opens with the
    # one before (another house on the same street, then another country).
    springfield = ["address", "--country", "United States", "--city", "Springfield",
                   "--street", "Main Street", "--house"]
    with tempfile.TemporaryDirectory() as state:
        output, other_house, other_country = session(
            host, config, client, state,
            [springfield + ["12"], springfield + ["100"],
             ["address", "--country", "Germany", "--city", "München", "--street",
              "Leopoldstraße", "--house", "77"]])[1:]
    for after, line in ((other_house, "Illinois, Springfield, Main Street, 100 ("),
                        (other_country, "Bayern, München, Leopoldstraße, 77 (")):
        if "current location: " + line not in after:
            raise SystemExit("another address after the first was not entered: %r lacks %r"
                             % (after, line))
    # A run of its own: a new form-based input continues from the address entered last.
    with tempfile.TemporaryDirectory() as state:
        routed = session(host, config, client, state,
                         [["address", "--country", "Germany", "--city", "München",
                           "--street", "Leopoldstraße", "--house", "10", "--route"]])[-1]
    for line in (
            "COUNTRY: Australia, Germany, United Kingdom, United States, 日本 (5 of 5, "
            "starting letters AGU)",
            "  typed 'U': match 'United ', next valid characters 'KS', 2 matching",
            "CITY: Boston, Dallas, New York, Springfield (4 of 4, starting letters BDNS)",
            "  typed 'S': match 'Springfield', next valid characters '', 1 matching",
            "STREET: Elm Street, Main Street (2 of 2, starting letters EM)",
            "HOUSE_NUMBER: 1, 100, 12, 250 (4 of 4, starting letters -)",
            "  typed '1': match '1', next valid characters '02', 3 matching",
            "  selected 12",
            "valid destination: true",
            "current location: Illinois, Springfield, Main Street, 12 (39.8017, -89.6436)"):
        if line not in output:
            raise SystemExit("the client's output lacks %r" % line)
    for line in ("current location: Bayern, München, Leopoldstraße, 10 (",
                 "route to the chosen location: COMPLETED ROUTE_AVAILABLE"):
        if line not in routed:
            raise SystemExit("the entered address was not routed to: %r lacks %r" % (routed, line))
    # The route calculation restored to the current location, and the set of routes to it.
    for how, lines in (("restore", ["route to the chosen location: COMPLETED ROUTE_AVAILABLE"]),
                       ("start", ["the chosen location is listed for the routes to it",
                                  "more routes: COMPLETED ROUTE_AVAILABLE"]),
                       ("guide", ["guidance asked for on a route to the chosen location",
                                  "the chosen location is listed for the routes to it",
                                  "more routes: COMPLETED ROUTE_AVAILABLE"])):
        with tempfile.TemporaryDirectory() as state:
            started = session(host, config, client, state,
                              [["address", "--country", "Germany", "--city", "München",
                                "--street", "Leopoldstraße", "--house", "10", "--route", how]])[-1]
        for line in lines:
            if line not in started:
                raise SystemExit("%s: %r lacks %r" % (how, started, line))
    refused_values(host, config, client)
    print("an address was entered element by element and became the current location, another "
          "was routed to")


if __name__ == "__main__":
    main()
