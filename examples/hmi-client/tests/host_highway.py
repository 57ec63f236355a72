#!/usr/bin/python3
"""Motorway entries and exits through the host with the stand-in engine: with a route from the
vehicle in Ulm to Munich calculated, the example client starts the entry/exit input over JSON,
gets the first entry and the last exit as the default pair and both lists in route order, chooses
another exit and entry, and sees an entry behind the chosen exit refused. After a guided drive
that is stopped the route is gone: `highway` says it needs one at once, without a refused call
(no ERROR in the host's log), Routing's RouteCalculationInfo no longer says ROUTE_AVAILABLE, and a
route calculated again lists the entries and exits again.

    host_highway.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import kill_host, session, start_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)

LOGGED_ERROR = re.compile(r"^.*::(?:ERROR|FATAL) .*$", re.M)
NEEDS_ROUTE = "highway needs a calculated route: `route LAT LON` first"


# After a guided drive that is stopped: each command with its return code.
AFTER_GUIDE = [
    (["--follow", "3", "guide"], 0),
    (["highway"], 1),
    (["highway"], 1),
    (["watch", "com.quellor.navigation.Routing.RouteCalculationInfo", "--count", "1"], 0),
    (["route", "48.2", "11.65"], 0),
    (["highway"], 0),
]


def after_guided_drive(host, config, client):
    """The commands of AFTER_GUIDE on a host of their own: each one's output, and the host's
    ERROR lines."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        process, port = start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p], log,
            environment)
        shown = []
        try:
            for command, wanted in AFTER_GUIDE:
                run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                     timeout=180, capture_output=True, text=True,
                                     env=environment)
                text = run.stdout + run.stderr
                if run.returncode != wanted:
                    raise SystemExit("%s ended with %d:\n%s" % (" ".join(command),
                                                                  run.returncode, text))
                shown.append(text)
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
        log.seek(0)
        return shown, LOGGED_ERROR.findall(log.read())


def check_after_guided_drive(host, config, client):
    shown, errors = after_guided_drive(host, config, client)
    for text in shown[1:3]:
        if NEEDS_ROUTE not in text or "failed:" in text:
            raise SystemExit("highway after the guided drive did not name the missing route:\n%s"
                             % text)
    if '"status": "NOT_STARTED"' not in shown[3]:
        raise SystemExit("RouteCalculationInfo after the guided drive: %s" % shown[3])
    if "default pair: Ulm-Ost -> " not in shown[5]:
        raise SystemExit("highway after the route again lacks its pair:\n%s" % shown[5])
    if errors:
        raise SystemExit("the host logged errors:\n%s" % "\n".join(errors))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        shown = session(host, config, client, state, [
            ["route", "--to", "48.1372", "11.6000"],
            ["highway", "--select-exit", "7", "--select-entry", "6"]])[-1]
    lines = shown.splitlines()
    expected = [
        "default pair: Ulm-Ost -> Muenchen-Obermenzing",
        "entries: 12, default 0", "  0 Ulm-Ost", "  1 Elchingen (junction)",
        "  9 Odelzhausen", "  11 Muenchen-Obermenzing",
        "exits: 12, default 11", "  9 Sulzemoos", "  10 Muenchen-West (junction)",
        "chosen pair: Ulm-Ost -> Augsburg-Ost",
        "chosen pair: Augsburg-West -> Augsburg-Ost",
        "an entry behind the exit was refused",
    ]
    for line in expected:
        if line not in lines:
            raise SystemExit("the client's output lacks %r" % line)
    if "  9 Sulzemoos" in lines[:lines.index("exits: 12, default 11")]:
        raise SystemExit("an interchange without an entry was listed as one")
    print("the motorway's entries and exits along the route were listed and one of each chosen")
    check_after_guided_drive(host, config, client)
    print("after a guided drive highway named the missing route, and listed them after a route")


if __name__ == "__main__":
    main()
