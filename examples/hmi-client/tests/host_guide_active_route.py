#!/usr/bin/python3
"""The guided route as the engine changes it, and the head unit stopping the navigation,
through the host with the stand-in engine and middleware: the example client guides to a
destination over JSON; the vehicle leaves the route (a line "off_route" for the stand-in
positioning, QZ_POS_REQUESTS) and Guidance's NotifyActiveRouteChange says off the route until
the engine guides a route again (`off-route`). Then the head unit's StopNavi (a line for the
stand-in middleware, QZ_MIDDLEWARE_REQUESTS) makes Guidance tell through Carplay that no demo
drive runs, and, the navigation started again, during a guided demo drive that one runs
(`carplay`); the client leaves the navigation started (StartNavi), and a second run sees the
same, its route replacing the guided one the first left.

    host_guide_active_route.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)


# A guided route of a command while guidance runs, said by it.
REPLACED = ("guidance was active already: this command's route replaced the drive that ran "
            "(another client's, or one a command left running)")


def run(client, port, command):
    done = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                          timeout=90, capture_output=True, text=True)
    sys.stdout.write(done.stdout)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        raise SystemExit("%s failed (%d)" % (command, done.returncode))
    return done.stdout.splitlines()


def expect(lines, wanted, what):
    if lines != wanted:
        raise SystemExit("%s printed %r, not %r" % (what, lines, wanted))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        positions = os.path.join(state, "pos-requests.txt")
        middleware = os.path.join(state, "middleware-requests.txt")
        for path in (positions, middleware):
            open(path, "w").close()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_POS_REQUESTS=positions,
                           QZ_MIDDLEWARE_REQUESTS=middleware,
                           QZ_MIDDLEWARE_JOURNAL=os.path.join(state, "middleware-journal.txt"))
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                              "--IVI.middleware_port=%d" % free_port(),
                              "--IVI.audio_player_port=%d" % free_port()],
                log, environment)
            try:
                run(client, port, ["startup"])
                expect(run(client, port, ["off-route", "--to", "48.2", "11.65",
                                           "--requests", positions]),
                       ["off route: false", "guidance active: true", "off route: true",
                        "off route: false, a route taken again", "guidance active: false", "ok"],
                       "off-route")
                # Twice: the first run leaves the navigation started again, Carplay as the
                # demo drive left it and its guided route, which the second one replaces.
                for before, replaced in (("false", []), ("true", [REPLACED])):
                    expect(run(client, port, ["carplay", "--to", "48.2", "11.65",
                                               "--requests", middleware]),
                           ["carplay demo on: " + before, "middleware connected",
                            "StopNavi: carplay demo on: false", "guidance active: true"] +
                           replaced + [
                            "demo drive running", "StopNavi: carplay demo on: true",
                            "demo drive stopped", "StartNavi: the navigation runs again", "ok"],
                           "carplay")
            except BaseException:
                kill_host(process, log)
                raise
            stop_host(process, log)
    print("the HMI saw the vehicle off its route and on a route again, and Carplay tell "
          "whether the demo drive ran when the head unit stopped the navigation")


if __name__ == "__main__":
    main()
