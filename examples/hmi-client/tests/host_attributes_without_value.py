#!/usr/bin/python3
"""Attributes without a value, over JSON: the host is started with the shipped configuration and
walked through the start-up road; then, before any guidance, arrival or input, one connection
registers every attribute of every interface the BL serves over JSON with "forceSend" true and
takes the first signal of each. An attribute that has had no value yet answers with its default
marked "invalid": true; those the descriptions declare without state ("state": "none") must, and
so must the next maneuver before any guidance. Prints each attribute with how it answered.

    host_attributes_without_value.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)

import websockets  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "ifacegen"))
from ifacegen.model import Loader  # noqa: E402

# Attributes that have no value before their first event whatever the start-up did.
UNTIL_AN_EVENT = ["com.quellor.navigation.Guidance.NextManeuverInfos",
                  "com.quellor.navigation.Guidance.LaneInfos"]


def served_attributes():
    """(component, signal name, stateless) of every attribute served over JSON."""
    idl = os.path.join(ROOT, "idl")
    with open(os.path.join(idl, "served-interfaces.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    loader = Loader(idl)
    found = []
    for entry in manifest["served"]:
        if not entry.get("json") or "jsonws" not in entry.get("deploy", []):
            continue
        interface = loader.load(entry["interface"]).interface
        for attribute in interface.attributes:
            found.append((interface.component, interface.json_name + "." + attribute.name,
                          attribute.stateless))
    return found


async def first_signals(port, attributes, timeout):
    """The first signal (or signal error) of each attribute, registered all at once."""
    answers = {}
    async with websockets.connect("ws://127.0.0.1:%d/" % port, max_size=None) as socket:
        for component, name, _ in attributes:
            await socket.send(json.dumps({"type": "register", "component": component,
                                          "signal": name, "forceSend": True}))
        loop = asyncio.get_event_loop()
        deadline = loop.time() + timeout
        while len(answers) < len(attributes) and loop.time() < deadline:
            try:
                text = await asyncio.wait_for(socket.recv(), max(0.1, deadline - loop.time()))
            except asyncio.TimeoutError:
                break
            message = json.loads(text)
            name = message.get("signal")
            if name and name not in answers and message.get("type") in ("signal", "error"):
                answers[name] = message
    return answers


def main():
    host, config, client = sys.argv[1:4]
    attributes = served_attributes()
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port], log)
        try:
            road = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                  timeout=60, stdout=subprocess.DEVNULL)
            if road.returncode != 0:
                raise SystemExit("the client's start-up failed (%d)" % road.returncode)
            answers = asyncio.run(first_signals(port, attributes, 30))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)

    failures = []
    for _, name, stateless in attributes:
        message = answers.get(name)
        if message is None:
            how = "no answer"
        elif message.get("type") == "error":
            how = "error %s" % message.get("builtinError") or message.get("customError")
        else:
            how = "invalid (no value yet)" if message.get("invalid") else "value"
        print("%s: %s%s" % (name, how, " [no state]" if stateless else ""))
        if (stateless or name in UNTIL_AN_EVENT) and not (message and message.get("invalid")):
            failures.append("%s answered %s" % (name, how))
    if failures:
        raise SystemExit("attributes without a value not marked invalid:\n  " + "\n  ".join(failures))
    print("every attribute without a value answered invalid")


if __name__ == "__main__":
    main()
