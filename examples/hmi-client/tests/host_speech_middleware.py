#!/usr/bin/python3
"""The head unit's middleware and the announcements through the host: the host's stand-in
middleware (QZ_MIDDLEWARE_JOURNAL, QZ_MIDDLEWARE_REQUESTS) is reached only once the HMI's
first heartbeat came (`middleware`), and heartbeats are passed on to it only once the map has
ended the start-up exchange. With
voice guidance switched off (`guidance-settings --voice off`) the engine's announcements stay
unspoken; the head unit's StopNavi and StartNavi unmute them, its system language (Russian)
reaches the client and the audio player's voice settings, and an announcement is then spoken
with the audio channel asked for before it and given back after it.

    host_speech_middleware.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, journal_lines, wait_for_journal, wait_for_line  # noqa: E402


def lines_of(path):
    return journal_lines(path) if os.path.exists(path) else []


def append(path, text):
    with open(path, "a") as f:
        f.write(text)


def wait_for_entry(path, entry, seconds):
    deadline = time.monotonic() + seconds
    while entry not in lines_of(path):
        if time.monotonic() > deadline:
            raise SystemExit("%s never held %r: %r" % (path, entry, lines_of(path)))
        time.sleep(0.1)


def check(host, config, client, state):
    middleware_journal = os.path.join(state, "middleware-journal.txt")
    middleware_requests = os.path.join(state, "middleware-requests.txt")
    engine = os.path.join(state, "tts-journal.txt")
    engine_requests = os.path.join(state, "tts-requests.txt")
    played = os.path.join(state, "audio-journal.txt")
    for path in (middleware_requests, engine_requests):
        open(path, "w").close()
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_TTS_JOURNAL=engine,
                       QZ_TTS_REQUESTS=engine_requests, QZ_AUDIO_JOURNAL=played,
                       QZ_MIDDLEWARE_JOURNAL=middleware_journal,
                       QZ_MIDDLEWARE_REQUESTS=middleware_requests)
    # The warnings' scripts only: the traffic announcements (the stand-in's emergency
    # information once traffic connects) would take the audio channel at a moment of their own,
    # between the steps whose channel requests this test counts.
    scripts = os.path.join(state, "tts")
    os.mkdir(scripts)
    shipped = os.path.join(os.path.dirname(config), "tts")
    for name in os.listdir(shipped):
        if "warnings" in name:
            shutil.copy(os.path.join(shipped, name), scripts)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                          "--IVI.audio_player_port=%d" % free_port(),
                          "--IVI.middleware_port=%d" % free_port(),
                          "--guidance.laser_lua_path=" + scripts],
            log, environment)
        listener = None
        try:
            subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
            if lines_of(middleware_journal):
                raise SystemExit("the middleware was reached before the first heartbeat: %r"
                                 % lines_of(middleware_journal))
            listener = subprocess.Popen(
                client_command(client, port, ["middleware", "--heartbeats", "3",
                                              "--language", "LANGUAGE_RU", "--navi-start"]),
                stdout=subprocess.PIPE, text=True)
            wait_for_line(listener, "heartbeats answered: 3", 60)
            # Connected: the audio-player link gave the channel back.
            wait_for_entry(middleware_journal, "message 9", 30)
            wait_for_entry(middleware_journal, "message 126", 30)
            # Heartbeats are passed on only once the start-up exchange is over (23), which the
            # map says at the connection, as the host has no map database to wait for.
            sent = lines_of(middleware_journal)
            if "message 23" not in sent or "message 126" in sent[:sent.index("message 23")]:
                raise SystemExit("a heartbeat was passed on before the start-up exchange was "
                                 "over: %r" % sent)

            # Voice guidance switched off: the announcements are muted.
            subprocess.run(client_command(client, port, ["guidance-settings", "--voice", "off"]),
                           timeout=60, check=True)
            append(engine_requests, "announce Turn left\n")
            time.sleep(1.5)
            # (Traffic announcements, such as the emergency information at the start, are no
            # guidance voice: only the guidance announcement counts.)
            if [line for line in lines_of(engine) if line.startswith("spoken ")] or \
                    [line for line in lines_of(played) if line.startswith("speak Turn left")]:
                raise SystemExit("an announcement was spoken while muted: %r %r"
                                 % (lines_of(engine), lines_of(played)))

            # The head unit stops and starts navigation and switches to Russian.
            # The map views are hidden a moment after the stop and shown again at the start.
            append(middleware_requests, "StopNavi\n")
            time.sleep(1.5)
            append(middleware_requests, "StartNavi\nSetSystemLanguage 2\n")
            wait_for_line(listener, "system language: LANGUAGE_RU", 60)
            wait_for_line(listener, "map visible after navi start: PRIMARY", 60)
            if listener.wait(timeout=30) != 0:
                raise SystemExit("the middleware command failed")
            listener = None
            # Voice language 4 (Russian) with the guidance settings' voice, female (512) unless
            # changed.
            wait_for_entry(played, "settings 516", 30)

            append(engine_requests, "announce Turn right\n")
            spoken = wait_for_journal(played, len(lines_of(played)) + 2, 30)
            if "speak Turn right" not in spoken or "played" not in spoken:
                raise SystemExit("the audio player did not play it: %r" % spoken)
            announced = [line.split(" ", 2) for line in lines_of(engine)
                         if line.startswith("announce ")]
            ticket = [a[1] for a in announced if a[2] == "Turn right"][0]
            wait_for_entry(engine, "spoken " + ticket, 30)
            # The channel: given back at the connection and by the stops that muting sends (voice
            # guidance off, the head unit's StopNavi), asked for before the text and given back
            # after it.
            deadline = time.monotonic() + 30
            while lines_of(middleware_journal).count("message 9") < 4:
                if time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            channel = [line for line in lines_of(middleware_journal)
                       if line in ("message 8", "message 9")]
            if channel != ["message 9", "message 9", "message 9", "message 8", "message 9"]:
                raise SystemExit("the audio channel went %r" % channel)
        except BaseException:
            kill_host(process, log, listener)
            raise
        stop_host(process, log)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        check(host, config, client, state)
    print("the middleware unmuted the announcements, set their language and lent the channel")


if __name__ == "__main__":
    main()
