#!/usr/bin/python3
"""Announcements through the host: the example client walks the start-up road and listens to
Speech Announcements over JSON as the speech-dialogue side does; the stand-in engine, asked
through its request file (QZ_TTS_REQUESTS), speaks two maneuver announcements and repeats the
last one through the speech output the BL lent it. The client hears every part in order (the
record file before the text it precedes), and the stand-in's journal (QZ_TTS_JOURNAL) holds
the three announcements in the same order.

Then voice guidance: the client guides through a stop to a destination (`speech`); the
stand-in engine announces each maneuver as the vehicle comes near it, the stop and the
destination, and repeats its current announcement when the client asks (Guidance
RetriggerAcousticOutput) after the first. The client hears them in driving order with the
repeat, the engine's journal holds the same announcements answered as spoken, and the host's
stand-in audio player (QZ_AUDIO_JOURNAL) played each of them in that order.

With --hall the audio player reports each text's end through the host's HALL instead of its
connection (QZ_ANNOUNCEMENT_STATUS=hall, the ExtHall announcement status): the announcements
move on by that road alone, part by part, as the BL's log shows.

    host_speech.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--hall]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import DEBUG_LOG, free_port, read_log, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)

DING = "\x1b\\audio=\"ding.wav\"\\"
# A traffic camera's warning as the shipped "warnings" script words it.
CAMERA_WARNING = re.compile(r"^(?:Speed|Red light) camera in \d+ meters")
REQUESTS = ["immediately " + DING + "In 200 meters turn left", "immediately Turn left", "repeat"]
HEARD = ["announcement file (immediate): ding.wav",
         "announcement text (immediate): In 200 meters turn left",
         "announcement text (immediate): Turn left",
         "announcement text (immediate): Turn left"]


def client_command(client, port, command):
    return [sys.executable, client, "--port", str(port)] + command


def wait_for_line(process, text, seconds):
    """The lines the process printed up to and including the one holding the text."""
    lines = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        sys.stdout.write(line)
        lines.append(line.rstrip("\n"))
        if text in line:
            return lines
    raise SystemExit("the client never printed %r" % text)


def journal_lines(path):
    with open(path) as f:
        return f.read().splitlines()


def wait_for_journal(path, count, seconds):
    """The file's lines once it holds `count` of them (or what it held at the bound)."""
    deadline = time.monotonic() + seconds
    while True:
        lines = journal_lines(path) if os.path.exists(path) else []
        if len(lines) >= count or time.monotonic() > deadline:
            return lines
        time.sleep(0.1)


def wait_for_answers(path, first, seconds):
    """The file's lines from `first` on once every announcement among them has been answered
    (spoken or failed): the announcements queue behind each other, so answers lag."""
    deadline = time.monotonic() + seconds
    while True:
        lines = journal_lines(path)[first:]
        tickets = [line.split(" ", 2)[1] for line in lines if line.startswith("announce ")]
        answered = [line.split(" ", 1)[1] for line in lines
                    if line.startswith("spoken ") or line.startswith("failed ")]
        if sorted(tickets) == sorted(answered) or time.monotonic() > deadline:
            return lines
        time.sleep(0.1)


def voice_guidance(client, port, journal, played):
    """Guidance with voice: what the client hears, what the engine announced and what the
    audio player played agree, in driving order, with the repeated announcement."""
    engine_before = len(journal_lines(journal))
    player_before = len(journal_lines(played)) if os.path.exists(played) else 0
    run = subprocess.run(client_command(client, port, ["speech"]), timeout=120,
                         stdout=subprocess.PIPE, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode != 0:
        raise SystemExit("the speech command failed")
    lines = run.stdout.splitlines()
    heard = [line.split(": ", 1)[1] for line in lines if line.startswith("announcement: ")]
    # The BL's own warnings of the traffic cameras along the drive come between the engine's.
    guidance = [h for h in heard if not CAMERA_WARNING.match(h)]
    if "repeat requested" not in lines or len(guidance) < 4:
        raise SystemExit("the client heard too little: %r" % lines)
    # The repeat follows the announcement it repeats (the drive may have said more before the
    # request arrived); the drive itself never says one text twice in a row.
    repeats = [i for i in range(1, len(guidance)) if guidance[i] == guidance[i - 1]]
    if len(repeats) != 1:
        raise SystemExit("not one announcement was repeated: %r" % heard)
    if guidance[-1] != "You have reached your destination" or \
            "You have reached Stop 1" not in guidance:
        raise SystemExit("the stop or the destination was not announced: %r" % heard)
    far = [h for h in guidance
           if h.startswith("In 2 kilometers ") or h.startswith("In 500 meters ")]
    if len(far) + 2 != len(guidance):
        raise SystemExit("an announcement the drive does not make: %r" % heard)
    # The engine's announcements, each answered as spoken.
    engine = wait_for_answers(journal, engine_before, 30)
    announced = [line.split(" ", 2)[2] for line in engine if line.startswith("announce ")]
    if announced != guidance:
        raise SystemExit("the stand-in engine announced %r, the client heard %r"
                         % (announced, heard))
    tickets = [line.split(" ", 2)[1] for line in engine if line.startswith("announce ")]
    spoken = [line.split(" ", 1)[1] for line in engine if line.startswith("spoken ")]
    if spoken != tickets:
        raise SystemExit("not every announcement was answered as spoken: %r" % engine)
    # The audio player played every one of them, one after the other.
    player = wait_for_journal(played, player_before + 2 * len(heard), 30)[player_before:]
    texts = [line.split(" ", 1)[1] for line in player if line.startswith("speak ")]
    if texts != heard or player.count("played") != len(heard):
        raise SystemExit("the audio player played %r" % player)


def main():
    host, config, client = sys.argv[1:4]
    hall = "--hall" in sys.argv[4:]
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "tts-journal.txt")
        played = os.path.join(state, "audio-journal.txt")
        requests = os.path.join(state, "tts-requests.txt")
        open(requests, "w").close()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_TTS_JOURNAL=journal,
                           QZ_TTS_REQUESTS=requests, QZ_AUDIO_JOURNAL=played)
        if hall:
            environment["QZ_ANNOUNCEMENT_STATUS"] = "hall"
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, DEBUG_LOG,
                               "--interface.json_port=%d" % port,
                              "--IVI.audio_player_port=%d" % free_port(), "--pellium.demo_speed=200"],
                log, environment)
            listener = None
            try:
                subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
                listener = subprocess.Popen(
                    client_command(client, port, ["speak", "--count", str(len(HEARD))]),
                    stdout=subprocess.PIPE, text=True)
                wait_for_line(listener, "listening", 60)
                for request in REQUESTS:
                    with open(requests, "a") as f:
                        f.write(request + "\n")
                    # One request at a time, as guidance announces them.
                    time.sleep(0.3)
                heard = [line for line in wait_for_line(listener, HEARD[-1], 60)
                         if line.startswith("announcement")]
                heard += [line for line in listener.stdout.read().splitlines()
                          if line.startswith("announcement")]
                if listener.wait(timeout=30) != 0:
                    raise SystemExit("the speak command failed")
                if heard != HEARD:
                    raise SystemExit("the client heard %r" % heard)
                announced = [line.split(" ", 2)[2] for line in wait_for_answers(journal, 0, 30)
                             if line.startswith("announce ")]
                expected = [DING + "In 200 meters turn left", "Turn left", "Turn left"]
                if announced != expected:
                    raise SystemExit("the stand-in engine announced %r" % announced)
                voice_guidance(client, port, journal, played)
                if hall:
                    text = read_log(log)
                    # The HALL's road: every outcome, and the second part of the announcement
                    # with the record file sent on by it.
                    if "Got onStatus for handle" not in text or \
                            "Proceeding with announcement handle" not in text:
                        raise SystemExit("no outcome came through the HALL")
                    if "BL <- onStatus:NAVI_TTSVOICE_STATUS" in text:
                        raise SystemExit("the player's connection reported an outcome too")
            except BaseException:
                kill_host(process, log, listener)
                raise
            stop_host(process, log)
    print("the speech-dialogue side heard both maneuver announcements and the repeated one")


if __name__ == "__main__":
    main()
