#!/usr/bin/python3
"""Traffic through the host with the stand-in engine: the example client registers for traffic
message details over JSON and shows the messages the engine reports; the traffic master switch it
turns off is still off after a restart of the host. The messages are the VICS controller's,
which the host publishes first with [main] traffic_source = vics.

    host_traffic.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)
from host_vics import VICS_SERVES  # noqa: E402


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        shown, switched = session(host, config, client, state,
                                  [["traffic", "--ids", "1", "2", "99"],
                                   ["traffic", "--ids", "--master", "off"]],
                                  [VICS_SERVES])[-2:]
        for line in ("VICS target roads: ALL_ROADS",
                     "message 1: Congestion / Shuto Expressway C1, Kasumigaseki to Edobashi / "
                     "4 km, 20 min, 1200 m, along the route",
                     "message 2: Accident / Route 246, Aoyama 1-chome / left lane closed, 3400 m\n",
                     "message 99: not known",
                     "traffic master switch: on"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
        if "traffic master switch: off" not in switched:
            raise SystemExit("the master switch did not go off")
        restarted = session(host, config, client, state, [["traffic", "--ids"]],
                            [VICS_SERVES])[-1]
        if "traffic master switch: off" not in restarted:
            raise SystemExit("the master switch was not kept over a restart")
    print("traffic messages were shown and the master switch was kept over a restart")


if __name__ == "__main__":
    main()
