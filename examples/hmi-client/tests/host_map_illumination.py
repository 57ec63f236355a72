#!/usr/bin/python3
"""The vehicle's illumination switch through the host: once the HMI's first heartbeat started
the link (`middleware`), the host's stand-in middleware (QZ_MIDDLEWARE_REQUESTS) reports the
switch at night and then by day; the main map view, in the automatic light, takes the night
theme and then the day theme (the stand-in's map journal, QZ_MAP_JOURNAL).

    host_map_illumination.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command  # noqa: E402


def main_view_themes(journal):
    try:
        with open(journal) as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    return [line.split()[3] for line in lines if line.startswith("view 0 SetMapViewThemeUrl ")]


def wait_for_themes(journal, wanted, seconds):
    deadline = time.monotonic() + seconds
    while main_view_themes(journal) != wanted:
        if time.monotonic() > deadline:
            raise SystemExit("the main view's themes are %r, not %r"
                             % (main_view_themes(journal), wanted))
        time.sleep(0.1)


def check(host, config, client, state):
    requests = os.path.join(state, "middleware-requests.txt")
    open(requests, "w").close()
    journal = os.path.join(state, "map-journal.txt")
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_MAP_JOURNAL=journal,
                       QZ_MIDDLEWARE_JOURNAL=os.path.join(state, "middleware-journal.txt"),
                       QZ_MIDDLEWARE_REQUESTS=requests)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                          "--IVI.map_style_main_day=day.style", "--IVI.map_style_main_night=night.style",
                          "--IVI.audio_player_port=%d" % free_port(),
                          "--IVI.middleware_port=%d" % free_port()],
            log, environment)
        try:
            for command in (["startup"], ["map", "--show"], ["middleware", "--heartbeats", "1"]):
                subprocess.run(client_command(client, port, command), timeout=60, check=True)
            # By day in the automatic light the view keeps the theme it started with.
            if main_view_themes(journal):
                raise SystemExit("a theme came before the switch: %r" % main_view_themes(journal))
            with open(requests, "a") as f:
                f.write("SetIllumiSwitch 0\n")
            wait_for_themes(journal, ["night.style"], 30)
            with open(requests, "a") as f:
                f.write("SetIllumiSwitch 1\n")
            wait_for_themes(journal, ["night.style", "day.style"], 30)
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        check(host, config, client, state)
    print("the main view took the night theme with the illumination switch and the day theme "
          "after it")


if __name__ == "__main__":
    main()
