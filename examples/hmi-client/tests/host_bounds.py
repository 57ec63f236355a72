#!/usr/bin/python3
"""Values the BL must refuse, sent over JSON to the shipped host: an avoid area with a 2 MB
name and a current location at latitude 1000, longitude -5000 are answered InvalidArguments
(and nothing is published for them), and "/" and "/etc" named in RequestAvailableUpdatesB are
no update media (its path names nothing: no device registered); a name of the bound's length is
still taken.

    host_bounds.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import kill_host, start_host, stop_host  # noqa: E402

import websockets  # noqa: E402  (host_destination_memory exits 77 without it)

NAVIGATION = "com.quellor.navigation."


async def exchange(port):
    """Each request once; the answers by token, and the signals seen."""
    async with websockets.connect("ws://127.0.0.1:%d" % port, max_size=None) as socket:
        answers, signals = {}, []

        async def request(token, method, args):
            await socket.send(json.dumps({"type": "request", "component": "PelliumBL",
                                          "method": NAVIGATION + method, "args": args,
                                          "token": token}))
            while token not in answers:
                message = json.loads(await asyncio.wait_for(socket.recv(), 60))
                if message.get("type") == "signal":
                    signals.append(message)
                elif message.get("token") is not None:
                    answers[message["token"]] = message

        await socket.send(json.dumps({"type": "register", "component": "PelliumBL",
                                      "signal": NAVIGATION + "LocationInput.CurrentLocationString",
                                      "forceSend": True}))
        await socket.send(json.dumps({"type": "register", "component": "PelliumBL",
                                      "signal": NAVIGATION + "NavDataUpdate.NavDataDeviceInfos",
                                      "forceSend": True}))

        def avoid_area(name):
            return {"avoidAreaName": name,
                    "centerGeoCoordinate": {"latitude": 48.1, "longitude": 11.5},
                    "avoidAreaSize": "SMALL", "avoidAreaMapScale": 5, "edgeLength": 1000,
                    "avoidAreaOptions": "NONE"}

        await request(1, "Routing.AddAvoidAreaA", avoid_area("n" * (2 * 1024 * 1024)))
        await request(2, "LocationInput.SetLocationWithCoordinates",
                      {"latitude": 1000, "longitude": -5000})
        await request(3, "NavDataUpdate.RequestAvailableUpdatesB",
                      {"deviceId": 0, "path": "/", "requestType": "INITIAL_REQUEST"})
        await request(4, "NavDataUpdate.RequestAvailableUpdatesB",
                      {"deviceId": 0, "path": "/etc", "requestType": "INITIAL_REQUEST"})
        await request(5, "Routing.AddAvoidAreaA", avoid_area("n" * 512))
        # Whatever the requests published has arrived by the time this one is answered.
        await request(6, "Lifecycle.GetVersion", None)
        return answers, signals


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port],
            log, environment)
        try:
            run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                 timeout=60, capture_output=True, text=True)
            if run.returncode != 0:
                sys.stderr.write(run.stdout + run.stderr)
                raise SystemExit("startup failed (%d)" % run.returncode)
            answers, signals = asyncio.run(exchange(port))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
    for token, what in ((1, "a 2 MB avoid-area name"), (2, "latitude 1000, longitude -5000")):
        if answers[token].get("builtinError") != "InvalidArguments":
            raise SystemExit("%s was answered %s" % (what, json.dumps(answers[token])))
    for token, path in ((3, "/"), (4, "/etc")):
        if answers.get(token, {}).get("type") not in ("result", "error"):
            raise SystemExit("%s was not answered: %s" % (path, json.dumps(answers.get(token))))
    if answers[5].get("type") != "result":
        raise SystemExit("a name of the bound's length was refused: %s" % json.dumps(answers[5]))
    for message in signals:
        text = json.dumps(message.get("args", {}))
        if "180.0000" in text:
            raise SystemExit("the refused coordinate was published: %s" % text)
        if message["signal"].endswith("NavDataDeviceInfos") and '"USB"' in text:
            raise SystemExit("a refused path became a device: %s" % text)
    print("over-long names, nonsense coordinates and system folders as media were refused")


if __name__ == "__main__":
    main()
