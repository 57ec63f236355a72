#!/usr/bin/python3
"""The test scripts' host start on a port another process took first: a port that was free
when it was picked is listened on by someone else when the host starts. The start helper sees
it in the host's log and starts the host again on fresh ports, whether the JSON port, a
stand-in's or the speed socket's was taken; it gives up, saying so, when every start finds a
port taken.

    host_start.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import contextlib
import io
import os
import re
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)


@contextlib.contextmanager
def picked_ports(picks):
    """free_port() answers the picks in turn (None: a port of its own), then as before."""
    real = hosting.free_port
    left = list(picks)
    hosting.free_port = lambda: (left.pop(0) or real()) if left else real()
    try:
        yield
    finally:
        hosting.free_port = real


def start(command, state, picks):
    """start_host with free_port() answering the picks first: the host and its log (None when
    it was not started), its port, and what the helper said."""
    said = io.StringIO()
    log = tempfile.TemporaryFile(mode="w+")
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
    with picked_ports(picks), contextlib.redirect_stderr(said):
        try:
            process, port = hosting.start_host(command, log, environment)
        except SystemExit as failed:
            log.close()
            return None, None, said.getvalue() + str(failed)
    return (process, log), port, said.getvalue()


def main():
    host, config, client = sys.argv[1:4]
    with socket.socket() as holder, tempfile.TemporaryDirectory() as state:
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        taken = holder.getsockname()[1]

        def json_only(port):
            return [host, "--config+=" + config, "--interface.json_port=%d" % port]

        def with_audio_player(port):
            return json_only(port) + ["--IVI.audio_player_port=%d" % hosting.free_port()]
        # What is taken, the command line, free_port()'s first answers (the JSON port's, those
        # the command line picks, then the helper's for the sockets it names none for), the
        # restarts.
        others = [None] * len(hosting.SERVICE_PORTS)
        cases = [
            ("the JSON port", json_only, [taken], 1),
            ("the audio player's port", with_audio_player, [None, taken], 1),
            ("the speed socket's port", json_only, [None, None, None, taken], 1),
            ("the JSON port twice", json_only, [taken] + others + [taken], 2),
        ]
        for what, command, picks, restarts in cases:
            started, port, said = start(command, state, picks)
            if started is None:
                raise SystemExit("%s taken: the host was not started: %s" % (what, said))
            process, log = started
            try:
                if port == taken:
                    raise SystemExit("%s taken: the host was given it again" % what)
                run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                     timeout=60, capture_output=True, text=True)
                if run.returncode != 0:
                    raise SystemExit("%s taken: the restarted host did not serve: %s"
                                     % (what, run.stdout + run.stderr))
            except BaseException:
                hosting.kill_host(process, log)
                raise
            hosting.stop_host(process, log)
            log.close()
            # Other ports may be taken too on a loaded machine: only the held one's are counted.
            named = [ports.split(", ") for ports in
                     re.findall(r"port ([\d, ]+) taken before the host listened there; trying", said)]
            if sum(str(taken) in ports for ports in named) != restarts:
                raise SystemExit("%s taken: the helper said %r" % (what, said))
        # Taken at every start: it gives up and says why.
        started, _, said = start(json_only, state, ([taken] + others) * hosting.START_ATTEMPTS)
        if started is not None:
            hosting.kill_host(*started)
            raise SystemExit("a host was started although every pick was taken")
        if "giving up" not in said or \
                "the host found a port taken at each of %d starts" % hosting.START_ATTEMPTS \
                not in said:
            raise SystemExit("giving up said %r" % said)
    print("a host whose port was taken was started again on fresh ports, and the helper gave up "
          "when every start found its port taken")


if __name__ == "__main__":
    main()
