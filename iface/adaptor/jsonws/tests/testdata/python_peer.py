"""An outside WebSocket peer for the transport: Debian's python3-websockets client.

Usage: python_peer.py PORT. Prints one line per failed check and exits 1 when any failed.
"""
import asyncio
import json
import sys

import websockets

IFACE = "qz.iface.adaptor.jsonws.Interface"
ECHO = "com.quellor.navigation.Test.Echo"
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


async def reply(ws):
    return json.loads(await asyncio.wait_for(ws.recv(), 20))


async def main(port):
    uri = f"ws://127.0.0.1:{port}/"
    async with websockets.connect(uri, max_size=None, compression=None) as ws:
        await ws.send(json.dumps({"type": "request", "component": "",
                                  "method": IFACE + ".GetAvailableInterfaces", "token": "a"}))
        answer = await reply(ws)
        check("available", answer.get("type") == "result" and answer.get("token") == "a", answer)
        listed = {(e["component"], i) for e in answer["args"]["list"] for i in e["interfaces"]}
        check("available lists the test interface", ("PelliumBL", "com.quellor.navigation.Test") in listed,
              answer)

        await ws.send("not json")
        answer = await reply(ws)
        check("malformed", answer == {"type": "error", "builtinError": "MalformedMessage"}, answer)

        await ws.send(json.dumps({"type": "request", "component": "PelliumBL", "method": ECHO,
                                  "args": {"text": "Grüße, 東京"}, "token": 3}).encode())
        answer = await reply(ws)
        check("binary frame and non-ASCII text", answer.get("args") == {"text": "Grüße, 東京"}, answer)

        big = "x" * (4 * 1024 * 1024)
        await ws.send(json.dumps({"type": "request", "component": "PelliumBL", "method": ECHO,
                                  "args": big, "token": 4}))
        answer = await reply(ws)
        check("large message", answer.get("args") == big and answer.get("token") == 4, answer.get("token"))

        pong = await ws.ping(b"check")
        await asyncio.wait_for(pong, 20)

        await ws.send(json.dumps({"type": "register", "component": "", "signal": IFACE + ".Nope"}))
        answer = await reply(ws)
        check("unknown signal", answer.get("builtinError") == "InvalidSignal", answer)

        # Text of our own with the wire's exact form: compact, sorted keys, trailing line feed.
        await ws.send(json.dumps({"type": "request", "component": "", "method": "x"}))
        text = await asyncio.wait_for(ws.recv(), 20)
        check("exact text", text == '{"builtinError":"InvalidMethod","description":"malformed method name: \'x\'",'
                                    '"method":"x","type":"error"}\n', repr(text))
        await ws.close(1000, "done")
        check("close code", ws.close_code == 1000, ws.close_code)


try:
    asyncio.run(main(int(sys.argv[1])))
except Exception as error:  # any protocol failure of the peer counts
    failures.append(f"exception: {error!r}")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
