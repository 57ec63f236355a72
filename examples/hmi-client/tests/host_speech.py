#!/usr/bin/python3
"""Announcements through the host: the example client walks the start-up road and listens to
Speech Announcements over JSON as the speech-dialogue side does; the stand-in engine, asked
through its request file (QZ_TTS_REQUESTS) the way engine guidance asks, speaks two maneuver
announcements and repeats the last one through the speech output the BL lent it. The client
hears every part in order (the record file before the text it precedes), and the stand-in's
journal (QZ_TTS_JOURNAL) holds the three announcements in the same order.

    host_speech.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, wait_for_port  # noqa: E402

DING = "\x1b\\audio=\"ding.wav\"\\"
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


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "tts-journal.txt")
        requests = os.path.join(state, "tts-requests.txt")
        open(requests, "w").close()
        port = free_port()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_TTS_JOURNAL=journal,
                           QZ_TTS_REQUESTS=requests)
        with tempfile.TemporaryFile(mode="w+") as log:
            process = subprocess.Popen(
                [host, "--config+=" + config, "--interface.json_port=%d" % port],
                stdout=log, stderr=subprocess.STDOUT, env=environment)
            listener = None
            try:
                if not wait_for_port(port, process, 30):
                    raise SystemExit("the host did not serve port %d" % port)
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
                with open(journal) as f:
                    announced = [line.split(" ", 2)[2] for line in f.read().splitlines()
                                 if line.startswith("announce ")]
                expected = [DING + "In 200 meters turn left", "Turn left", "Turn left"]
                if announced != expected:
                    raise SystemExit("the stand-in engine announced %r" % announced)
            except BaseException:
                if listener is not None and listener.poll() is None:
                    listener.kill()
                process.kill()
                process.wait()
                log.seek(0)
                sys.stderr.write(log.read()[-8000:])
                raise
            process.send_signal(signal.SIGTERM)
            try:
                status = process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                raise SystemExit("the host did not stop on SIGTERM")
            if status != 0:
                log.seek(0)
                sys.stderr.write(log.read()[-8000:])
                raise SystemExit("the host exited with %d" % status)
    print("the speech-dialogue side heard both maneuver announcements and the repeated one")


if __name__ == "__main__":
    main()
