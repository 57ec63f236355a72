#!/usr/bin/python3
"""Stored data through the host with the stand-in engine, as a careless or hostile JSON peer
would try it.

Without options, a bad text: a good charging station is stored as the user's own, then one whose
name holds a lone surrogate written as a JSON escape ("Bad\\udc80Name"); the host is stopped and
started again: the good station is still there (and the bad one too, unless it was refused), no
settings file was set aside as unreadable and no temporary file of a write is left.

With --hov, a value wider than a byte: the HOV passenger count 300 is set and applied, and after
a restart it reads 300, not 44.

With --delay0, the write delay at 0: a burst of 200 changes of the HOV passenger count, each
updated and applied and both acknowledged; once the last one is on disk (waited for with a
generous bound) the host is killed (SIGKILL), and started again it has the last value and has
removed the temporary file a write cut short would leave.

With --failing-folder, a settings folder that cannot be written (a 64 KB tmpfs, made full or
read-only; mounting needs root): with the write delay at 0 the host starts on the full folder
and says so (and sets aside a directory found where the route settings file belongs), a station
added while it is full and one added while it is read-only reach their
file once the folder takes writes again; at the default delay a station added while it is full
is written at the stop once there is room, and is there after a restart; a station added while
it is full again is named at ERROR by the stop, which ends with exit status 4.

    host_stored_data.py <qz_host> <qz_vorel.ini> <hmi_client.py>
                        [--hov | --delay0 | --failing-folder]

Exit status 0 on success, 77 when python3-websockets is missing or, with --failing-folder, when
not run as root (the test is then skipped).
"""

import asyncio
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import kill_host, session, start_host, stop_host  # noqa: E402

import websockets  # noqa: E402  (host_destination_memory exits 77 without it)

COMPONENT = "PelliumBL"
EVCS = "com.quellor.navigation.EvCsPPoi"
ROUTING = "com.quellor.navigation.Routing"
LIFECYCLE = "com.quellor.navigation.Lifecycle"
ROUTE_FILE = "ByteVector.DataVector-bl_mgr_route_settings.User_0.persistency.bin"
EVCS_KEY = "bl_mgr_evcsppoi_settings.User_0"
EVCS_FILE = "ByteVector.DataVector-%s.persistency.bin" % EVCS_KEY
BOUND = 60


class Peer:
    """A bare JSON peer: requests with their answers, and signals; requests of the BL are
    answered as a peer that serves nothing."""

    def __init__(self, socket):
        self.socket = socket
        self.token = 0
        self.pending = []

    async def take(self, accept):
        for i, message in enumerate(self.pending):
            if accept(message):
                return self.pending.pop(i)
        while True:
            message = json.loads(await asyncio.wait_for(self.socket.recv(), BOUND))
            if message.get("type") == "request":
                reply = {"component": message.get("component"), "method": message.get("method"),
                         "token": message.get("token")}
                if message.get("method", "").endswith(".GetAvailableInterfaces"):
                    reply.update(type="result", args={"list": []})
                else:
                    reply.update(type="error", builtinError="InvalidMethod")
                await self.socket.send(json.dumps(reply))
                continue
            if accept(message):
                return message
            self.pending.append(message)

    async def request(self, method, args=None):
        """The answer, a result or an error."""
        self.token += 1
        token = self.token
        message = {"type": "request", "component": COMPONENT, "method": method, "token": token}
        if args is not None:
            message["args"] = args
        await self.socket.send(json.dumps(message))
        return await self.take(lambda m: m.get("type") in ("result", "error")
                               and m.get("token") == token)

    async def signal(self, name, accept=lambda m: True):
        await self.socket.send(json.dumps({"type": "register", "component": COMPONENT,
                                           "signal": name, "forceSend": True}))
        return await self.take(lambda m: m.get("type") == "signal" and m.get("signal") == name
                               and accept(m))


def with_peer(port, work):
    async def run():
        async with websockets.connect("ws://127.0.0.1:%d" % port, max_size=None) as socket:
            return await work(Peer(socket))
    return asyncio.run(run())


def hosted(host, config, client, state, work, extra=(), kill=False, status=0):
    """One run of the host after the client's start-up road: work(port), then a stop (SIGTERM,
    or SIGKILL with kill) that must end with the exit status given; what work gave and the
    host's log."""
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port]
            + list(extra), log, environment)
        try:
            run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                 timeout=BOUND, capture_output=True, text=True)
            if run.returncode != 0:
                raise SystemExit("startup failed: %s" % run.stderr)
            result = work(port)
        except BaseException:
            kill_host(process, log)
            raise
        if kill:
            process.send_signal(signal.SIGKILL)
            process.wait()
        elif status == 0:
            stop_host(process, log)
        else:
            process.send_signal(signal.SIGTERM)
            if process.wait(timeout=BOUND) != status:
                log.seek(0)
                sys.stderr.write(log.read()[-8000:])
                raise SystemExit("the host exited with %d, not %d" % (process.returncode, status))
        log.seek(0)
        return result, log.read()


def station(name, latitude):
    return {"uniqueId": 0, "name": name, "address": "Bahnhofplatz 1",
            "coordinate": {"latitude": latitude, "longitude": 10.0}, "phoneNumber": "",
            "twentyFourHrsOpen": False,
            "chargingSpotList": [{"connectorType": "SAE_J1772_2009", "quickCharge": True,
                                  "freeOfCharge": False}],
            "evCsPoiMembershipInfo": {"index": 0, "membershipName": ""}}


def leftovers(state):
    return sorted(name for name in os.listdir(state) if name.endswith(".bad") or ".tmp" in name)


def bad_text(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        async def store(peer):
            good = await peer.request(EVCS + ".AddEvCsPPoi",
                                      {"evCsPPoiInfo": station("Good Station", 48.4)})
            if good.get("args", {}).get("evCsPPoiStatusCode") != "SUCCESS":
                raise SystemExit("the good station was not stored: %r" % good)
            # Sent as the escape itself: json.dumps writes the lone surrogate as \udc80.
            return await peer.request(EVCS + ".AddEvCsPPoi",
                                      {"evCsPPoiInfo": station("Bad\udc80Name", 48.5)})
        bad, _ = hosted(host, config, client, state, lambda port: with_peer(port, store))
        accepted = bad.get("type") == "result" and \
            bad.get("args", {}).get("evCsPPoiStatusCode") == "SUCCESS"
        print("the bad name was %s: %s" % ("stored" if accepted else "refused", json.dumps(bad)))

        listed, text = hosted(host, config, client, state, lambda port: with_peer(
            port, lambda peer: peer.signal(EVCS + ".EvCsPPoiInfos")))
        names = [s["name"] for s in listed["args"]["evCsPPoiInfos"]]
        print("after the restart: %s" % names)
        if "Good Station" not in names:
            raise SystemExit("the good station was lost over the restart: %r\n%s"
                             % (names, text[-4000:]))
        if accepted and len(names) != 2:
            raise SystemExit("a station stored and answered SUCCESS is gone: %r" % names)
        if leftovers(state):
            raise SystemExit("left in the settings folder: %r" % leftovers(state))
        if "does not parse" in text:
            raise SystemExit("a settings file did not parse:\n%s" % text[-4000:])
    print("a bad text beside a good station: the good one kept over a restart")


def hov(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        changed = session(host, config, client, state,
                          [["route", "--settings-only", "--hov-passengers", "300"]])[-1]
        if "applied" not in changed or "HOV passengers 300," not in changed:
            raise SystemExit("300 passengers were not applied: %r" % changed)
        restarted = session(host, config, client, state, [["route", "--settings-only"]])[-1]
        if "HOV passengers 300," not in restarted:
            raise SystemExit("300 passengers did not come back after a restart: %r" % restarted)
    print("300 HOV passengers stored as given")


def varint(value):
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


def delay0(host, config, client):
    last = 200
    # Field 13 of the route options (numPassengersHOVLanes) with the last value.
    wanted = b"\x68" + varint(last)
    with tempfile.TemporaryDirectory() as state:
        path = os.path.join(state, ROUTE_FILE)

        async def burst(peer):
            options = (await peer.signal(ROUTING + ".RouteOptionsSettings"))["args"][
                "routeOptionsSettings"]
            # A route option is taken over by the update and stored when applied.
            for count in range(1, last + 1):
                options["numPassengersHOVLanes"] = count
                for method, args in ((ROUTING + ".UpdateRouteOptionSettings",
                                      {"routeOptionsSettings": options}),
                                     (LIFECYCLE + ".ApplySettings", None)):
                    answer = await peer.request(method, args)
                    if answer.get("type") != "result":
                        raise SystemExit("change %d was not acknowledged: %r" % (count, answer))

        def changed_until_on_disk(port):
            with_peer(port, burst)
            deadline = time.monotonic() + BOUND
            while not os.path.exists(path) or wanted not in open(path, "rb").read():
                if time.monotonic() > deadline:
                    raise SystemExit("the last acknowledged change never reached the disk")
                time.sleep(0.05)

        hosted(host, config, client, state, changed_until_on_disk,
               ["--main.PersistenceWriteDelay=0"], kill=True)
        # What a write cut short leaves (here a made one of 0 bytes) goes at the next start.
        open(path + ".tmp0badc0de", "wb").close()
        restarted = session(host, config, client, state, [["route", "--settings-only"]])[-1]
        if "HOV passengers %d," % last not in restarted:
            raise SystemExit("the last change was lost to the kill: %r" % restarted)
        if leftovers(state):
            raise SystemExit("left in the settings folder: %r" % leftovers(state))
    print("with the write delay at 0 the last of %d changes was on disk and survived a kill" % last)


class SmallFolder:
    """A 64 KB tmpfs on the folder, filled or remounted read-only on request."""

    def __init__(self, path):
        self.path = path
        self.filler = os.path.join(path, "filler")

    def __enter__(self):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", self.path],
                       check=True)
        return self

    def __exit__(self, *failure):
        subprocess.run(["umount", "-l", self.path], check=False)

    def fill(self):
        with open(self.filler, "ab", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"f" * 4096)
            except OSError:
                pass

    def make_room(self):
        os.unlink(self.filler)

    def read_only(self, on):
        subprocess.run(["mount", "-o", "remount,%s" % ("ro" if on else "rw"), self.path],
                       check=True)


async def add_station(peer, name, latitude):
    answer = await peer.request(EVCS + ".AddEvCsPPoi", {"evCsPPoiInfo": station(name, latitude)})
    if answer.get("args", {}).get("evCsPPoiStatusCode") != "SUCCESS":
        raise SystemExit("%s was not stored: %r" % (name, answer))


async def on_disk(path, names):
    """Waits (with a generous bound) until the file holds every name."""
    deadline = time.monotonic() + BOUND
    while True:
        try:
            with open(path, "rb") as stored:
                content = stored.read()
            if all(name.encode() in content for name in names):
                return
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise SystemExit("%s never reached the disk" % names)
        await asyncio.sleep(0.05)


def failing_folder(host, config, client):
    if os.geteuid() != 0:
        print("mounting a tmpfs needs root: skipped")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as state, SmallFolder(state) as folder:
        path = os.path.join(state, EVCS_FILE)

        def full_then_read_only(port):
            async def work(peer):
                await add_station(peer, "Full Station", 48.1)
                folder.make_room()
                await on_disk(path, ["Full Station"])
                folder.read_only(True)
                await add_station(peer, "Read-only Station", 48.2)
                folder.read_only(False)
                await on_disk(path, ["Full Station", "Read-only Station"])
            with_peer(port, work)

        route = os.path.join(state, ROUTE_FILE)
        os.makedirs(os.path.join(route, "inner"))
        folder.fill()
        _, text = hosted(host, config, client, state, full_then_read_only,
                         ["--main.PersistenceWriteDelay=0"])
        if "cannot be written (No space left on device)" not in text:
            raise SystemExit("the start on a full folder said nothing:\n%s" % text[-4000:])

        def full_until_the_stop(port):
            async def work(peer):
                folder.fill()
                await add_station(peer, "Delayed Station", 48.3)
                folder.make_room()
            with_peer(port, work)

        hosted(host, config, client, state, full_until_the_stop)

        def listed_then_full_at_the_stop(port):
            async def work(peer):
                listed = await peer.signal(EVCS + ".EvCsPPoiInfos")
                folder.fill()
                await add_station(peer, "Unsaved Station", 48.4)
                return sorted(s["name"] for s in listed["args"]["evCsPPoiInfos"])
            return with_peer(port, work)

        names, text = hosted(host, config, client, state, listed_then_full_at_the_stop, status=4)
        print("after the restarts: %s" % names)
        if names != ["Delayed Station", "Full Station", "Read-only Station"]:
            raise SystemExit("stations stored while the folder failed are gone: %r" % names)
        if not any("ERROR" in line and "not saved" in line and EVCS_KEY in line
                   for line in text.splitlines()):
            raise SystemExit("the stop did not name what it could not save:\n%s" % text[-4000:])
        folder.make_room()
        if leftovers(state) != [ROUTE_FILE + ".bad"] or not os.path.isfile(route):
            raise SystemExit("the directory in the route settings' place was not set aside: %r"
                             % sorted(os.listdir(state)))
    print("writes that failed on a full or read-only folder reached it once it took them again;"
          " a stop with one still failing named it and exited with 4")


def main():
    host, config, client = sys.argv[1:4]
    mode = sys.argv[4] if len(sys.argv) > 4 else ""
    {"": bad_text, "--hov": hov, "--delay0": delay0,
     "--failing-folder": failing_folder}[mode](host, config, client)


if __name__ == "__main__":
    main()
