"""Asks a running BL for its available interfaces over the JSON WebSocket.

Usage: available_interfaces.py PORT. Retries the connection for a while (the server comes up
just after start returns); exits 0 when the answer is a result listing the built-in interface.
"""
import asyncio
import json
import sys

import websockets

IFACE = "qz.iface.adaptor.jsonws.Interface"


async def connect(uri):
    for _ in range(100):
        try:
            return await websockets.connect(uri, compression=None)
        except OSError:
            await asyncio.sleep(0.1)
    raise RuntimeError("no server at " + uri)


async def main(port):
    ws = await connect(f"ws://127.0.0.1:{port}/")
    try:
        await ws.send(json.dumps({"type": "request", "component": "",
                                  "method": IFACE + ".GetAvailableInterfaces", "token": "t1"}))
        answer = json.loads(await asyncio.wait_for(ws.recv(), 20))
    finally:
        await ws.close()
    listed = [i for e in answer.get("args", {}).get("list", []) for i in e.get("interfaces", [])]
    if answer.get("type") != "result" or answer.get("token") != "t1" or IFACE not in listed:
        print("unexpected answer:", answer)
        return 1
    return 0


sys.exit(asyncio.run(main(int(sys.argv[1]))))
