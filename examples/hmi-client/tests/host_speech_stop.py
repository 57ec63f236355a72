#!/usr/bin/python3
"""Guidance stopped while it speaks, through the host: with the stand-in audio player taking
five seconds for a text (QZ_AUDIO_PLAY_MS), the example client guides with voice guidance and
stops guidance at the first announcement (`speech --stop`); the audio player is told to stop
that text at once instead of playing it to its end, and nothing of the guidance is said after
(a text still waiting for the audio channel's second after its release is dropped unsent).

    host_speech_stop.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import free_port, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, journal_lines  # noqa: E402


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        played = os.path.join(state, "audio-journal.txt")
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_AUDIO_JOURNAL=played,
                           QZ_AUDIO_PLAY_MS="5000")
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                              "--IVI.audio_player_port=%d" % free_port(), "--pellium.demo_speed=200"],
                log, environment)
            try:
                subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
                run = subprocess.run(client_command(client, port, ["speech", "--stop",
                                                                   "--quiet", "2"]),
                                     timeout=120, stdout=subprocess.PIPE, text=True)
                sys.stdout.write(run.stdout)
                if run.returncode != 0 or "guidance stopped" not in run.stdout:
                    raise SystemExit("the speech command failed")
                player = journal_lines(played)
            except BaseException:
                kill_host(process, log)
                raise
            stop_host(process, log)
    texts = [line for line in player if line.startswith("speak ")]
    if not texts:
        # The first announcement came within the audio channel's second after its last release
        # and was still waiting for the channel when guidance stopped: it is dropped, never
        # sent, and the player only hears the stop.
        if player != ["stop"]:
            raise SystemExit("nothing was spoken, but the player heard: %r" % player)
        print("the announcement waiting for the audio channel was dropped with guidance")
        return
    after = player[player.index(texts[0]) + 1:]
    # Cut short by the stop, not by a later text, and never played to its end.
    if after[:2] != ["stop", "aborted"]:
        raise SystemExit("the announcement under way was not stopped: %r" % player)
    if "played" in player or len(texts) != 1:
        raise SystemExit("guidance went on talking after its stop: %r" % player)
    print("the announcement under way stopped with guidance")


if __name__ == "__main__":
    main()
