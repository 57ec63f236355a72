#!/usr/bin/python3
"""The shipped host serves local HMI clients only, and idle ones cannot lock the others out:

- started on a wildcard address (0.0.0.0, ::) it refuses to start, saying why;
- a handshake with a forged Origin header (as a browser's page sends) is refused with 403,
  while the same handshake without one is served;
- with every place of the connection limit held by idle peers, a new client is served at once
  (the peer idle the longest gives way);
- with the framework side on, where every peer is asked which interfaces it serves, peers that
  answer none (HMI clients, as the example client's session does) stay clients: more of them
  than the limit leave room for a new one.

    host_local_peers.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import json
import os
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
import websockets  # noqa: E402

LIMIT = 128  # json_max_connections as shipped
GET_VERSION = {"type": "request", "component": "PelliumBL",
               "method": "com.quellor.navigation.Lifecycle.GetVersion", "token": 1}


def refuses_wildcards(host, config):
    for address in ("0.0.0.0", "::"):
        with tempfile.TemporaryDirectory() as state:
            run = subprocess.run(
                [host, "--config+=" + config, "--interface.json_address=" + address,
                 "--interface.json_port=%d" % hosting.free_port(),
                 "--main.PersistencyPath=" + state],
                env=dict(os.environ, QZ_PERSISTENCY_DIR=state), capture_output=True, text=True,
                timeout=60)
        said = "'%s' is not a loopback address" % address
        if run.returncode == 0 or "qz_host: BL started" in run.stdout or said not in run.stdout:
            sys.stderr.write(run.stdout[-4000:])
            raise SystemExit("the host started on %s (exit %d)" % (address, run.returncode))
        print("%s refused: exit %d" % (address, run.returncode))


def handshake(port, headers):
    """The server's status line for a WebSocket handshake with the extra headers."""
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%sUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n" % (port, headers)).encode("ascii"))
        answer = b""
        while b"\r\n" not in answer:
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
    return answer.split(b"\r\n", 1)[0].decode("ascii", "replace")


async def idle_peers_give_way(port):
    uri = "ws://127.0.0.1:%d/" % port
    idle = [await websockets.connect(uri, ping_interval=None) for _ in range(LIMIT)]
    try:
        async with websockets.connect(uri, ping_interval=None) as fresh:
            await fresh.send(json.dumps(GET_VERSION))
            answer = json.loads(await asyncio.wait_for(fresh.recv(), 20))
            if answer.get("type") != "result":
                raise SystemExit("the new client was answered %s" % answer)
        # One idle peer made room (the one idle the longest: the unit tests show which); the
        # others still hold their places.
        waits = [asyncio.ensure_future(p.wait_closed()) for p in idle]
        await asyncio.wait(waits, timeout=20, return_when=asyncio.FIRST_COMPLETED)
        for wait in waits:
            wait.cancel()
        gone = [p for p in idle if p.closed]
        if len(gone) != 1 or gone[0].close_code != 1000:
            raise SystemExit("%d idle peers gave way, not one" % len(gone))
        print("%d idle peers held every place: a new client served, one gave way (%d %s)"
              % (LIMIT, gone[0].close_code, gone[0].close_reason))
    finally:
        for peer in idle:
            await peer.close()


async def serving_nothing_gives_way(port):
    uri = "ws://127.0.0.1:%d/" % port
    peers = []
    try:
        for number in range(1, LIMIT + 3):
            try:
                peer = await websockets.connect(uri, ping_interval=None)
            except websockets.exceptions.InvalidStatusCode as e:
                raise SystemExit("peer %d of %d refused (%d): the peers that serve nothing "
                                 "held the places" % (number, LIMIT + 2, e.status_code))
            peers.append(peer)
            while True:
                asked = json.loads(await asyncio.wait_for(peer.recv(), 20))
                if asked.get("type") == "request":
                    break
            await peer.send(json.dumps({"type": "result", "component": asked.get("component"),
                                        "method": asked.get("method"),
                                        "token": asked.get("token"), "args": {"list": []}}))
            # Answered behind the answer: the host has read it.
            await peer.send(json.dumps(GET_VERSION))
            while json.loads(await asyncio.wait_for(peer.recv(), 20)).get("type") != "result":
                pass
        async with websockets.connect(uri, ping_interval=None) as fresh:
            await fresh.send(json.dumps(GET_VERSION))
            answer = {"type": "request"}
            while answer.get("type") in ("request", "register"):  # what the host asks of it
                answer = json.loads(await asyncio.wait_for(fresh.recv(), 20))
            if answer.get("type") != "result":
                raise SystemExit("the new client was answered %s" % answer)
        gone = [p for p in peers if p.closed]
        print("%d peers that serve nothing: a new client served, %d gave way"
              % (len(peers), len(gone)))
    finally:
        for peer in peers:
            await peer.close()


def main():
    host, config = sys.argv[1:3]
    refuses_wildcards(host, config)
    with hosting.running_host(host, config) as (_, port, log):
        # First, while no other peer is there: the peer that gives way is the test's.
        asyncio.run(idle_peers_give_way(port))
        forged = handshake(port, "Origin: http://evil.example\r\n")
        plain = handshake(port, "")
        if not forged.startswith("HTTP/1.1 403") or not plain.startswith("HTTP/1.1 101"):
            raise SystemExit("forged origin: %s; none: %s" % (forged, plain))
        print("forged origin: %s; none: %s" % (forged, plain))
        text = hosting.read_log(log)
        for wanted in ("refusing connection from a page of origin 'http://evil.example'",
                       "idle, room for a new client"):
            if wanted not in text:
                raise SystemExit("the host did not log: %s" % wanted)
    with hosting.running_host(host, config, ["--interface.json_framework_side=true"]) as (_, port,
                                                                                          _log):
        asyncio.run(serving_nothing_gives_way(port))
    print("ok")


if __name__ == "__main__":
    main()
