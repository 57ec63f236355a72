#!/usr/bin/python3
"""The speed socket's places and what its clients' data cost the shipped host (started as the
README's main command starts it, JSON and the speed socket on free ports), during a demo drive
(the example client's `position --demo`, one velocity a second):

- eight clients that connect and never read nor send hold the places; a new reader then
  connects, and again every second while it is refused: how long until it is sent a velocity;
- a reader that greets first (a request line, as gpsd clients do) among them: whether it is
  served;
- with the silent clients gone, a client that writes to the socket as fast as it can for 5 s:
  the host's CPU time over those 5 s, beside 5 s of the drive alone before it.

    bench/pos/host_speed_socket.py <qz_host> <qz_vorel.ini> <hmi_client.py> [seconds]

`seconds` (60 unless told) bounds the wait for the new reader. Needs python3-websockets (exit 77
without it). Figures are printed, nothing is checked.
"""

import os
import select
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "examples", "hmi-client", "tests"))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)

TEXT_START = b'{"class":"ATT","speed":'


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def connect(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    return s


def first_text(s, seconds):
    """True when a velocity text comes within `seconds`; False on an end of file or none."""
    deadline = time.monotonic() + seconds
    received = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([s], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            chunk = s.recv(4096)
        except OSError:
            return False
        if not chunk:
            return False
        received += chunk
        if TEXT_START in received:
            return True
    return False


def new_reader(port, seconds):
    """Seconds until a reader that connects again each second it is refused gets a velocity;
    (None, attempts) when none came within `seconds`."""
    started = time.monotonic()
    attempts = 0
    while time.monotonic() - started < seconds:
        attempts += 1
        s = connect(port)
        if first_text(s, 1.5):
            s.close()
            return time.monotonic() - started, attempts
        s.close()
        time.sleep(max(0.0, 1.0 - (time.monotonic() - started) % 1.0))
    return None, attempts


def main():
    host, config, client = sys.argv[1:4]
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 60
    speed_port = hosting.free_port()
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p,
                       "--IVI.speed_socket_port=%d" % speed_port],
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        drive = subprocess.Popen([sys.executable, client, "--port", str(port), "position", "--demo",
                                  "--count", str(seconds + 60)],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            probe = connect(speed_port)
            if not first_text(probe, 60):
                raise SystemExit("no velocity on the speed socket")
            probe.close()
            silent = [connect(speed_port) for _ in range(8)]
            time.sleep(0.5)
            waited, attempts = new_reader(speed_port, seconds)
            print("eight silent clients during the drive: a new reader %s (%d connection(s))" % (
                "was sent a velocity after %.1f s" % waited if waited is not None
                else "was refused for %d s" % seconds, attempts), flush=True)

            greeting = connect(speed_port)
            greeting.sendall(b'?WATCH={"enable":true,"json":true}\n')
            served = first_text(greeting, 15)
            print("a reader that greets first, the silent clients still there: %s" % (
                "served" if served else "not served"), flush=True)
            greeting.close()
            for s in silent:
                s.close()
            time.sleep(1)

            greeting = connect(speed_port)
            greeting.sendall(b'?WATCH={"enable":true,"json":true}\n')
            print("a reader that greets first, places free: %s" % (
                "served" if first_text(greeting, 15) else "not served"), flush=True)
            greeting.close()

            before = cpu_seconds(process.pid)
            time.sleep(5)
            idle = cpu_seconds(process.pid) - before
            writer = connect(speed_port)
            writer.setblocking(False)
            block = b"x" * 65536
            written = 0
            before = cpu_seconds(process.pid)
            end = time.monotonic() + 5
            while time.monotonic() < end:
                _, ready, _ = select.select([], [writer], [], 0.05)
                if ready:
                    try:
                        written += writer.send(block)
                    except BlockingIOError:
                        pass
                    except OSError:
                        break
            used = cpu_seconds(process.pid) - before
            writer.close()
            print("a client writing for 5 s: %.1f MB taken by the host, host CPU %.2f s (%.2f s in "
                  "5 s of the drive alone)" % (written / 1e6, used, idle), flush=True)
        finally:
            drive.kill()
            drive.wait()
        hosting.stop_host(process, log)


if __name__ == "__main__":
    main()
