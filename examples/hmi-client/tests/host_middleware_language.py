#!/usr/bin/python3
"""The head unit's system language through the host: once the HMI's first heartbeat started the
link, the host's stand-in middleware (QZ_MIDDLEWARE_REQUESTS) reports Russian and then
Vietnamese; each time the navigation's own system language (Lifecycle SystemLanguageChanged,
`middleware --lifecycle-language`) follows and the language-code file, which the shipped
configuration keeps beside the settings, holds the new code; a host started again on the folder
speaks the language set last. The stand-in sees the link's sends in its journal: the versions
when it connects, the end of the start-up exchange, and the GNSS date and time it asks for.

    host_middleware_language.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, wait_for_line  # noqa: E402


def file_text(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def wait_for_file(path, content, seconds):
    deadline = time.monotonic() + seconds
    while file_text(path) != content:
        if time.monotonic() > deadline:
            raise SystemExit("%s holds %r, not %r" % (path, file_text(path), content))
        time.sleep(0.1)


def journal_count(path, line):
    text = file_text(path) or b""
    return text.decode("utf-8", "replace").splitlines().count(line)


def wait_for_journal(path, line, seconds):
    deadline = time.monotonic() + seconds
    while journal_count(path, line) == 0:
        if time.monotonic() > deadline:
            raise SystemExit("the middleware never received %r: %r" % (line, file_text(path)))
        time.sleep(0.1)


def check(host, config, client, state):
    requests = os.path.join(state, "middleware-requests.txt")
    open(requests, "w").close()
    code_file = os.path.join(state, "languageCode.txt")
    journal = os.path.join(state, "middleware-journal.txt")
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state,
                       QZ_MIDDLEWARE_JOURNAL=journal,
                       QZ_MIDDLEWARE_REQUESTS=requests)
    command = lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                            "--IVI.audio_player_port=%d" % free_port(),
                            "--IVI.middleware_port=%d" % free_port()]
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(command, log, environment)
        listener = None
        try:
            subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
            listener = subprocess.Popen(
                client_command(client, port, ["middleware", "--heartbeats", "1",
                                              "--lifecycle-language", "RUSSIAN", "VIETNAMESE"]),
                stdout=subprocess.PIPE, text=True)
            wait_for_line(listener, "heartbeats answered: 1", 60)
            # SetConnected on connection: the versions come back (20), and as the host has no
            # map database to wait for, the map says the start-up exchange is over (23).
            wait_for_journal(journal, "message 20", 30)
            wait_for_journal(journal, "message 23", 30)
            if journal_count(journal, "message 16"):
                raise SystemExit("a GNSS date and time came unasked")
            with open(requests, "a") as f:
                f.write("RequestGPSDatetime\n")
            wait_for_journal(journal, "message 16", 30)
            with open(requests, "a") as f:
                f.write("SetSystemLanguage 2\n")
            wait_for_line(listener, "lifecycle language: RUSSIAN", 60)
            wait_for_file(code_file, b"42\n", 30)
            with open(requests, "a") as f:
                f.write("SetSystemLanguage 1\n")
            wait_for_line(listener, "lifecycle language: VIETNAMESE", 60)
            if listener.wait(timeout=30) != 0:
                raise SystemExit("the middleware command failed")
            listener = None
            wait_for_file(code_file, b"54\n", 30)
        except BaseException:
            kill_host(process, log, listener)
            raise
        stop_host(process, log)
    # Started again, the BL reads the file once its session is there: no head unit has spoken yet.
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(command, log, environment)
        try:
            subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
            watched = subprocess.run(
                client_command(client, port, ["watch", "Lifecycle.SystemLanguageChanged",
                                              "--count", "1"]),
                timeout=60, check=True, capture_output=True, text=True)
            if '"VIETNAMESE"' not in watched.stdout:
                raise SystemExit("after a restart the system language is not the one set last: %r"
                                 % watched.stdout)
        except BaseException:
            kill_host(process, log, None)
            raise
        stop_host(process, log)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        check(host, config, client, state)
    print("the head unit's language became the navigation's, its file followed, and a restart "
          "kept it")


if __name__ == "__main__":
    main()
