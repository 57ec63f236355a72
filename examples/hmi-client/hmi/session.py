"""The JSON session with the BL over WebSocket: all an HMI needs to talk to it.

One JSON object per text frame. A request carries "type" "request", "component", "method"
(interface, a dot and the operation) and a "token" that comes back with its single reply (a
"result" or an "error"); "register" with "forceSend" true sends the signal's current value at
once ("invalid": true while the BL has none yet). The BL may ask this side too (which
interfaces it serves): the session answers that it serves none.

    import asyncio
    from hmi.session import COMPONENT, connect

    LIFECYCLE = "com.quellor.navigation.Lifecycle"

    async def main():
        async with connect("127.0.0.1", 22529) as client:
            _, reply = await client.request(COMPONENT, LIFECYCLE + ".GetVersion")
            print(reply["args"])
            await client.register(COMPONENT, LIFECYCLE + ".StateOfOperation")
            message = await client.signal(LIFECYCLE + ".StateOfOperation")
            print(message["args"], "(invalid)" if message.get("invalid") else "")

    asyncio.run(main())

request() sends and waits for its reply (a Failure if it is an error); register() signs in to a
signal once per connection; signal() waits for the next value that accept() likes, keeping what
else arrives meanwhile for later waits; latest() and drop() look at or forget what was kept,
newest() the newest value received of a signal, whoever took it; guidance_active() whether
guidance runs now (another client's drive, perhaps).
Every wait gives up after the session's timeout with a Timeout (an asyncio.TimeoutError too)
that says what was awaited and for how long; following() lengthens it for the waits of a
guided drive, which `follow` (--follow) may cut short. A Needs failure names what the host or
the command line lacks. The session keeps the newest Lifecycle StateOfOperation it received
(state): the BL refuses most calls unless it is STARTED, with an error that names no cause, and
an error answer then says so.
"""

import asyncio
import contextlib
import json
import time

import websockets

from .interfaces import GUIDANCE, LIFECYCLE, POSITION

COMPONENT = "PelliumBL"  # the component the BL serves its interfaces under
AVAILABILITY = "qz.iface.adaptor.jsonws.Interface"
STATE_OF_OPERATION = LIFECYCLE + ".StateOfOperation"
GUIDANCE_ACTIVE = GUIDANCE + ".GuidanceActive"
DEMO_MODE_ACTIVE = POSITION + ".DemoModeActive"
# The states in which the BL answers every call: STARTED, or NAVDATAUPDATE_FINISHED when it
# came up after a map-data update.
READY = ("STARTED", "NAVDATAUPDATE_FINISHED")


def ready(message):
    """Whether a StateOfOperation value says the BL answers every call."""
    return not message.get("invalid") and message.get("args", {}).get("stateOfOperation") in READY


@contextlib.asynccontextmanager
async def connect(host, port, timeout=20.0, verbose=False):
    """A session on the BL's JSON port; verbose prints every message sent (>>) and received (<<)."""
    async with websockets.connect("ws://%s:%d/" % (host, port), open_timeout=timeout,
                                  max_size=None) as socket:
        yield HmiClient(socket, timeout, verbose)


class Failure(Exception):
    """A step that did not go as it should: an error reply (kept as reply), or a signal's
    error."""

    def __init__(self, text, reply=None):
        super().__init__(text)
        self.reply = reply or {}


class Timeout(Failure, asyncio.TimeoutError):
    """A wait that ran out: its text says what was awaited and for how long."""


class Needs(Failure):
    """A step that cannot go on without something the host or this command lacks: its text
    names that one thing and how to give it (the command line prints "COMMAND needs TEXT")."""


class HmiClient:
    """Requests matched to their replies by token; signals kept in arrival order."""

    def __init__(self, socket, timeout, verbose):
        self.socket = socket
        self.timeout = timeout
        # Seconds after the command's start (started, time.monotonic()) up to which a guided
        # drive is followed at most; None: to its end.
        self.follow = None
        self.started = time.monotonic()
        self.hosted = None  # the host's options and environment, when it runs here (host.py)
        self.verbose = verbose
        self.next_token = 100
        self.pending = []  # messages received that nobody has taken yet
        self.registered = set()  # (component, signal) registered on this connection
        # The newest Lifecycle StateOfOperation seen on this connection (None: none yet); the
        # BL refuses most calls unless it is STARTED, with an error that does not say why.
        self.state = None
        # When the BL first answered (time.monotonic()): it serves only once its managers exist.
        self.connected = time.monotonic()
        # The newest Guidance GuidanceActive seen once guidance_active() signed in to it; and
        # whether the drive a command follows is its own (it started guidance) or one that ran
        # already (another client's, which it leaves running).
        self.guided = None
        self.own_drive = True
        # The newest value received of each signal, whoever takes it (newest()).
        self.newest_values = {}

    async def send(self, message):
        text = json.dumps(message)
        if self.verbose:
            print(">>", text, flush=True)
        await self.socket.send(text)

    async def receive(self, what="a message from the BL", seconds=None):
        """The next message; a Timeout naming what was awaited after `seconds` (the session's
        timeout unless given)."""
        seconds = self.timeout if seconds is None else seconds
        try:
            text = await asyncio.wait_for(self.socket.recv(), max(0.0, seconds))
        except asyncio.TimeoutError:
            raise Timeout("no %s within %g s" % (what, self.timeout)) from None
        if self.verbose:
            print("<<", text.strip(), flush=True)
        message = json.loads(text)
        if message.get("type") == "signal" and message.get("signal") == STATE_OF_OPERATION:
            self.state = "UNKNOWN" if message.get("invalid") else \
                message.get("args", {}).get("stateOfOperation")
        if message.get("type") == "signal":
            self.newest_values[message.get("signal")] = message
        if message.get("type") == "signal" and message.get("signal") == GUIDANCE_ACTIVE:
            self.guided = message.get("args", {}).get("isGuidanceActive") is True
        return message

    async def take(self, accept, what="awaited message"):
        """The first message, kept or arriving, that accept() likes; what names it when the wait
        runs out."""
        for i, message in enumerate(self.pending):
            if accept(message):
                return self.pending.pop(i)
        # One time-out for the whole wait: other messages keep coming meanwhile.
        deadline = asyncio.get_running_loop().time() + self.timeout
        while True:
            message = await self.receive(what, deadline - asyncio.get_running_loop().time())
            if message.get("type") == "request":
                await self.answer(message)
                continue
            if accept(message):
                return message
            self.pending.append(message)

    async def answer(self, message):
        """A request of the BL (it asks which interfaces a peer serves): this client serves none."""
        reply = {"component": message.get("component"), "method": message.get("method"),
                 "token": message.get("token")}
        if message.get("method") == AVAILABILITY + ".GetAvailableInterfaces":
            reply.update(type="result", args={"list": []})
        else:
            reply.update(type="error", builtinError="InvalidMethod")
        await self.send(reply)

    async def send_request(self, component, method, args=None):
        """Sends a request whose answer is taken later (reply); its token."""
        self.next_token += 1
        token = self.next_token
        message = {"type": "request", "component": component, "method": method, "token": token}
        if args is not None:
            message["args"] = args
        await self.send(message)
        return token

    async def reply(self, token, method):
        reply = await self.take(lambda m: m.get("type") in ("result", "error")
                                and m.get("token") == token, "answer to " + method)
        if reply["type"] != "result":
            why = ""
            if self.state not in (None,) + READY and not method.startswith(LIFECYCLE):
                # The answer of the BL's state guard carries no description of its own.
                why = (" (refused: the BL answers calls only while its StateOfOperation is "
                       "STARTED, and it is %s; startup brings it up)" % self.state)
            raise Failure("%s answered %s%s" % (method, json.dumps(reply), why), reply)
        return reply

    async def request(self, component, method, args=None):
        token = await self.send_request(component, method, args)
        return token, await self.reply(token, method)

    def newest(self, name):
        """The newest value of the signal received so far, taken or not (None: none yet); it
        stays where it is for the waits."""
        return self.newest_values.get(name)

    def drop(self, name):
        """Forgets the values of the signal received so far."""
        self.pending = [m for m in self.pending
                        if not (m.get("type") == "signal" and m.get("signal") == name)]

    def latest(self, name):
        """The newest value of the signal received so far, or None; the older ones go too."""
        values = [m for m in self.pending if m.get("type") == "signal" and m.get("signal") == name]
        self.drop(name)
        return values[-1] if values else None

    async def register(self, component, signal, force_send=True):
        # Once per connection: the BL answers a second registration of a signal with an
        # AlreadyRegistered error and nothing else, and a later wait for the signal would take
        # that error for a failure.
        if (component, signal) in self.registered:
            return
        self.registered.add((component, signal))
        await self.send({"type": "register", "component": component, "signal": signal,
                         "forceSend": force_send})

    async def guidance_active(self):
        """Whether guidance is active now, another client's drive perhaps: signs in to
        GuidanceActive (once a connection) and takes the value held, so that later waits see its
        changes alone; from then on the newest value received."""
        if (COMPONENT, GUIDANCE_ACTIVE) not in self.registered:
            await self.register(COMPONENT, GUIDANCE_ACTIVE, True)
            # In demo mode guidance is told active once more when the simulation takes the
            # route over (demo_mode() says whether it is on).
            await self.register(COMPONENT, DEMO_MODE_ACTIVE, True)
            await self.signal(GUIDANCE_ACTIVE)
        return self.guided

    def demo_mode(self):
        """Whether demo mode is on, as the newest DemoModeActive value received says (signed in
        to by guidance_active)."""
        message = self.newest_values.get(DEMO_MODE_ACTIVE, {})
        return not message.get("invalid") and \
            message.get("args", {}).get("isDemoModeActive") is True

    async def signal(self, name, accept=lambda m: True):
        def wanted(message):
            if message.get("type") == "error" and message.get("signal") == name:
                raise Failure("%s: %s" % (name, json.dumps(message)))
            return message.get("type") == "signal" and message.get("signal") == name \
                and accept(message)
        return await self.take(wanted, "(suitable) value of " + name)

    @contextlib.contextmanager
    def following(self, seconds=None):
        """Waits of a guided drive: as long as the drive may take (seconds, an hour unless
        given), not one answer's time; a demo drive passes minutes without a change of some
        signals."""
        kept = self.timeout
        self.timeout = max(0.01, seconds) if seconds is not None else max(kept, 3600.0)
        try:
            yield
        finally:
            self.timeout = kept
