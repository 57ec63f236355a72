#!/usr/bin/python3
"""Decision points through the host with the stand-in engine: during guidance the lanes of each
fork on the route (keep left) show shortly before it and go once the vehicle has passed it.

    host_guide_decisions.py <qz_host> <qz_vorel.ini> <hmi_client.py>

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
        # A position every 190 m or so: one falls within the 200 m before each fork.
        drive = session(host, config, client, state, [["guide", "--decisions"]],
                        ["--pellium.demo_speed=100"])[-1]
    lanes = [line for line in drive.splitlines() if line.startswith("decision lanes: ")]
    # The forks halfway along the first road of each leg.
    wanted = ["decision lanes: R-", "decision lanes: none",
              "decision lanes: R-", "decision lanes: none"]
    if lanes != wanted:
        raise SystemExit("the decision lanes were %r" % lanes)
    if "destination reached" not in drive or "guidance active: false" not in drive:
        raise SystemExit("guidance did not reach the destination: %r" % drive)
    print("each fork's lanes showed ahead of it and went once passed")


if __name__ == "__main__":
    main()
