#!/usr/bin/python3
"""The next-maneuver panel in the head unit's language through the host: once the HMI's first
heartbeat started the link, the host's stand-in middleware (QZ_MIDDLEWARE_REQUESTS) reports
Russian; the navigation's own system language follows (`middleware --lifecycle-language`), and
a guided drive through a waypoint (`guide`) names the waypoint ahead in Russian while the roads
keep their names.

    host_guide_language.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, wait_for_line  # noqa: E402


def check(host, config, client, state):
    requests = os.path.join(state, "middleware-requests.txt")
    open(requests, "w").close()
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state,
                       QZ_MIDDLEWARE_JOURNAL=os.path.join(state, "middleware-journal.txt"),
                       QZ_MIDDLEWARE_REQUESTS=requests)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                          "--main.LanguageCodeDirectory=" + state, "--pellium.demo_speed=100",
                          "--IVI.audio_player_port=%d" % free_port(),
                          "--IVI.middleware_port=%d" % free_port()],
            log, environment)
        listener = None
        try:
            subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
            listener = subprocess.Popen(
                client_command(client, port, ["middleware", "--heartbeats", "1",
                                              "--lifecycle-language", "RUSSIAN"]),
                stdout=subprocess.PIPE, text=True)
            wait_for_line(listener, "heartbeats answered: 1", 60)
            with open(requests, "a") as f:
                f.write("SetSystemLanguage 2\n")
            wait_for_line(listener, "lifecycle language: RUSSIAN", 60)
            if listener.wait(timeout=30) != 0:
                raise SystemExit("the middleware command failed")
            listener = None
            # The Russian name prints as UTF-8 whatever the locale.
            drive = subprocess.run(client_command(client, port, ["guide"]), timeout=120,
                                   check=True, stdout=subprocess.PIPE, encoding="utf-8",
                                   env=dict(os.environ, PYTHONIOENCODING="utf-8")).stdout
        except BaseException:
            kill_host(process, log, listener)
            raise
        stop_host(process, log)
    for line in ("next maneuver: INTERMEDIATEDEST_REACHED на полпути Stop 1",
                 "next maneuver: TURN_RIGHT Street 1 in ", "destination reached"):
        if line not in drive:
            raise SystemExit("the drive lacks %r: %s" % (line, drive))
    if "waypoint Stop 1" in drive:
        raise SystemExit("the waypoint ahead is named in English: %s" % drive)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        check(host, config, client, state)
    print("the waypoint ahead was named in the head unit's language")


if __name__ == "__main__":
    main()
