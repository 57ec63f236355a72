#!/usr/bin/python3
"""Spoken addresses through the host with the stand-in engine: the example client hands
addresses over JSON as the speech-dialogue side does (Speech SdsCheckAddress) and reads what
the navigation confirmed: a complete one that becomes the current location, one whose house
number the street does not have (the number is dropped and the street's house numbers
offered instead), and one
whose city is unknown (the city is dropped and the state alone confirmed).

    host_speech_address.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

EXPECTED = [
    ("confirmed: STATE 東京都, PLACE 千代田区, ROAD 丸の内, HOUSENUMBER １",
     "navigable: true, removed a level: false, more levels: false, house number valid: true",
     "next: nothing",
     "current location: 東京都, 千代田区, 丸の内１ (35.6812, 139.7671)"),
    ("confirmed: STATE 東京都, PLACE 千代田区, ROAD 丸の内",
     "navigable: false, removed a level: true, more levels: true, house number valid: false",
     "next: HOUSENUMBER",
     "house numbers: １, ２ (from １ to ２)"),
    ("confirmed: STATE 東京都",
     "navigable: false, removed a level: true, more levels: true, house number valid: false",
     "next: ROAD"),
]


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        outputs = session(host, config, client, state, [
            ["speak-address", "--house", "1", "--set-location"],
            ["speak-address", "--house", "9"],
            ["speak-address", "--city", "Atlantis", "--street", "", "--house", ""],
        ])[1:]
    for output, lines in zip(outputs, EXPECTED):
        for line in lines:
            if line not in output:
                raise SystemExit("the client's output lacks %r" % line)
    print("spoken addresses were matched level by level and one became the current location")


if __name__ == "__main__":
    main()
