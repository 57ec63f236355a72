#!/usr/bin/python3
"""The shipped configuration's log level: the host started as shipped logs its warnings and its
state changes but no line per request (a thousand requests add next to nothing to its log),
and one option, "--DLT.Context=.* D0F", brings DEBUG back for every context (each request is
logged again).

    host_quiet_log.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
import websockets  # noqa: E402

REQUESTS = 1000
DEBUG_EVERYWHERE = "--DLT.Context=.* D0F"
# What the provider logs at DEBUG for every request.
REQUEST_LINE = "com.quellor.navigation.Lifecycle.GetVersion from connection"
# Bytes of log the thousand requests may add as shipped: no line per request (at DEBUG they
# add some 100 bytes each).
QUIET_BOUND = 2000


async def requests(port):
    async with websockets.connect("ws://127.0.0.1:%d/" % port) as ws:
        for token in range(REQUESTS):
            await ws.send(json.dumps({"type": "request", "component": "PelliumBL",
                                      "method": "com.quellor.navigation.Lifecycle.GetVersion",
                                      "token": token}))
            answer = json.loads(await asyncio.wait_for(ws.recv(), 20))
            if answer.get("type") != "result" or answer.get("token") != token:
                raise SystemExit("GetVersion answered %s" % answer)


def logged(host, config, client, extra):
    """The host's log after its start-up, and what the requests added to it."""
    with hosting.running_host(host, config, extra) as (_, port, log):
        run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                             timeout=60, capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit("the host did not start up: %s" % (run.stdout + run.stderr))
        started = hosting.read_log(log)
        asyncio.run(requests(port))
        after = hosting.read_log(log)
    return started, after[len(started):]


def main():
    host, config, client = sys.argv[1:4]
    started, added = logged(host, config, client, [])
    # The state changes are there: the lifecycle's state machine and the start-up markers.
    for wanted in ("LCMStateMachine", "ORV::KPI"):
        if wanted not in started:
            raise SystemExit("the start-up logged no line of %s" % wanted)
    if len(added) > QUIET_BOUND or REQUEST_LINE in added:
        sys.stderr.write(added[-4000:])
        raise SystemExit("%d requests added %d bytes of log" % (REQUESTS, len(added)))
    print("shipped: %d bytes of log at the start, %d for %d requests"
          % (len(started), len(added), REQUESTS))
    _, added = logged(host, config, client, [DEBUG_EVERYWHERE])
    if added.count(REQUEST_LINE) != REQUESTS:
        raise SystemExit("with %s the requests were not logged (%d lines)"
                         % (DEBUG_EVERYWHERE, added.count(REQUEST_LINE)))
    print("%s: %d bytes for %d requests" % (DEBUG_EVERYWHERE, len(added), REQUESTS))
    print("ok")


if __name__ == "__main__":
    main()
