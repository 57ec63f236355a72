#!/usr/bin/python3
"""What two kinds of local peer cost the shipped host (the host started as the README's main
command starts it, JSON on a free port):

- pings: one peer with a small receive buffer sends empty pings and reads nothing, and connects
  again whenever the host cuts it, until it sent them all (2 million unless told); the host's
  resident memory before, at its peak and a while after the peer left, and how often it was
  cut;
- a large refused request: one request of 8 MB holding 4 million values (under the frame limit,
  far over the values a message may hold); how long until it is answered, the host's resident
  peak above where it was, and the longest wait of another client's GetVersion meanwhile;
- unfinished frames: 100 peers, each with a registration, send an 8 MB frame but its last byte;
  the host's resident peak and what is left, and how many of them it closed;
- closed pingers: 120 peers send 7000 empty pings each, read nothing and close: the host's
  resident memory with them and once they are gone.

    bench/jsonws/host_peers.py <qz_host> <qz_vorel.ini> [pings (0: none)]

Needs python3-websockets (exit 77 without it). Figures are printed, nothing is checked.
"""

import asyncio
import json
import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "examples", "hmi-client", "tests"))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
import websockets  # noqa: E402

GET_VERSION = {"type": "request", "component": "PelliumBL",
               "method": "com.quellor.navigation.Lifecycle.GetVersion"}


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key):
                return int(line.split()[1])
    return -1


def reset_peak(pid):
    with open("/proc/%d/clear_refs" % pid, "w") as refs:
        refs.write("5")


def handshake(port, receive_buffer=None, refused=SystemExit):
    """A raw WebSocket peer past its handshake (`refused` raised when the host refuses it)."""
    s = socket.socket()
    if receive_buffer:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
              b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              b"Sec-WebSocket-Version: 13\r\n\r\n")
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = s.recv(4096)
        if not chunk:
            raise refused("no handshake answer")
        answer += chunk
    if not answer.startswith(b"HTTP/1.1 101"):
        raise refused("handshake refused: %r" % answer[:60])
    return s


def unread_pings(pid, port, count):
    """A peer that the host cuts connects again and pings on, until `count` pings are out."""
    before = status_kb(pid, "VmRSS:")
    reset_peak(pid)
    batch = b"\x89\x80\x00\x00\x00\x00" * 10000  # empty masked pings (mask 0)
    sent = 0
    cuts = 0
    started = time.monotonic()
    while sent < count:
        peer = handshake(port, 4096)
        try:
            while sent < count:
                peer.sendall(batch)
                sent += 10000
        except OSError:
            cuts += 1
        finally:
            peer.close()
    seconds = time.monotonic() - started
    time.sleep(2)
    after = status_kb(pid, "VmRSS:")
    peak = status_kb(pid, "VmHWM:")
    print("unread pings: %d sent in %.1f s by %d connections, %d of them cut; resident %d MB "
          "before, peak +%d MB, +%d MB 2 s after the peer left"
          % (sent, seconds, cuts + (1 if sent >= count else 0), cuts, before // 1024,
             (peak - before) // 1024, (after - before) // 1024))


async def large_refused_request(pid, port):
    uri = "ws://127.0.0.1:%d/" % port
    text = json.dumps(dict(GET_VERSION, token=1))[:-1] + ',"args":[' + \
        ",".join(["1"] * 4000000) + "]}"
    async with websockets.connect(uri, ping_interval=None, max_size=None) as big, \
            websockets.connect(uri, ping_interval=None) as other:
        await other.send(json.dumps(dict(GET_VERSION, token=0)))
        await other.recv()
        before = status_kb(pid, "VmRSS:")
        reset_peak(pid)
        waits = []
        done = asyncio.Event()

        async def probe():
            token = 1
            while not done.is_set():
                token += 1
                sent = time.monotonic()
                await other.send(json.dumps(dict(GET_VERSION, token=token)))
                await other.recv()
                waits.append(time.monotonic() - sent)

        prober = asyncio.ensure_future(probe())
        started = time.monotonic()
        await big.send(text)
        answer = json.loads(await big.recv())
        took = time.monotonic() - started
        done.set()
        await prober
        peak = status_kb(pid, "VmHWM:")
    print("large request of %.1f MB: %s after %.2f s; resident peak +%d MB; another client's "
          "longest wait %.2f s (%d answers)"
          % (len(text) / 1e6, answer.get("builtinError", answer.get("type")), took,
             (peak - before) // 1024, max(waits) if waits else 0.0, len(waits)))


def unfinished_frames(pid, port, peers=100, size=8 * 1024 * 1024 - 64):
    """`peers` peers, each with a registration, send one frame of `size` bytes but its last byte
    and wait: the host's resident peak above where it was, what is left 2 s later, and how many
    of the peers it closed."""
    register = json.dumps({"type": "register", "component": "PelliumBL",
                           "signal": "com.quellor.navigation.Lifecycle.StateOfOperation"}).encode()
    # Masked with the key 0: payloads as they are.
    small = bytes([0x81, 0x80 | len(register), 0, 0, 0, 0]) + register
    frame = bytes([0x81, 0x80 | 127]) + size.to_bytes(8, "big") + bytes(4) + b"x" * (size - 1)
    before = status_kb(pid, "VmRSS:")
    reset_peak(pid)
    sockets = []
    closed = 0
    for _ in range(peers):
        try:
            peer = handshake(port, 1 << 20)
            peer.sendall(small)
            peer.sendall(frame)
            sockets.append(peer)
        except OSError:
            closed += 1
    time.sleep(2)
    after = status_kb(pid, "VmRSS:")
    peak = status_kb(pid, "VmHWM:")
    for peer in sockets:
        peer.setblocking(False)
        try:
            while True:
                data = peer.recv(65536)
                if not data:
                    closed += 1
                    break
        except BlockingIOError:
            pass
        except OSError:
            closed += 1
        peer.close()
    print("unfinished frames: %d peers with a registration and %.1f MB each; resident %d MB "
          "before, peak +%d MB, +%d MB 2 s later; %d of them closed by the host"
          % (peers, size / 1e6, before // 1024, (peak - before) // 1024, (after - before) // 1024,
             closed))


def closed_pingers(pid, port, peers=120, pings=7000):
    """`peers` peers each send `pings` empty pings, read nothing and close (under the count of
    unsent pongs that closes a peer): the host's resident memory before, with them, and 2 s
    after they are gone."""
    before = status_kb(pid, "VmRSS:")
    batch = b"\x89\x80\x00\x00\x00\x00" * pings
    sockets = []
    for _ in range(peers):
        peer = handshake(port, 4096)
        peer.sendall(batch)
        sockets.append(peer)
    time.sleep(2)
    held = status_kb(pid, "VmRSS:")
    for peer in sockets:
        peer.close()
    time.sleep(2)
    after = status_kb(pid, "VmRSS:")
    print("closed pingers: %d peers with %d unread pings each; resident %d MB before, %d MB "
          "with them, %d MB 2 s after they closed"
          % (peers, pings, before // 1024, held // 1024, after // 1024))


def main():
    host, config = sys.argv[1:3]
    pings = int(sys.argv[3]) if len(sys.argv) > 3 else 2000000
    with hosting.running_host(host, config) as (process, port, _):
        if pings:
            unread_pings(process.pid, port, pings)
        asyncio.run(large_refused_request(process.pid, port))
        unfinished_frames(process.pid, port)
        closed_pingers(process.pid, port)


if __name__ == "__main__":
    main()
