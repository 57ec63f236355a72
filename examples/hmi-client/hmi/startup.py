"""Lifecycle: the start-up road, which interfaces are served, and the generic call and watch.

    hmi_client.py --port 22529 startup      the start-up road: which interfaces are served,
                                            StateOfOperation with forceSend, Initialize, wait
                                            until STARTED, then GetVersion
    hmi_client.py --port 22529 call [--wait] Lifecycle.GetVersion '{}'
    hmi_client.py --port 22529 watch Lifecycle.StateOfOperation [--count N]
                                            one call and its answer; signals as they come (an
                                            interface's short name, or its full one:
                                            com.quellor.navigation.Lifecycle.GetVersion)
"""

import asyncio
import contextlib
import json
import os
import sys

from .session import AVAILABILITY, COMPONENT, READY, STATE_OF_OPERATION, Failure, ready
from .interfaces import LIFECYCLE, described, full_name

# The "args" of Initialize the client sends unless told otherwise.
INITIALIZE_ARGS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                               "initialize-args.json")


async def served_interfaces(client):
    _, reply = await client.request("", AVAILABILITY + ".GetAvailableInterfaces")
    served = set()
    for entry in reply.get("args", {}).get("list", []):
        for interface in entry.get("interfaces", []):
            served.add((entry.get("component"), interface))
    return served


async def wait_until_served(client, interfaces):
    """Waits until the BL lists every one of the interfaces as served (a provider lists its
    interface once the manager side behind it is there)."""
    loop = asyncio.get_running_loop()
    deadline = loop.time() + client.timeout
    wanted = {(COMPONENT, interface) for interface in interfaces}
    while not wanted <= await served_interfaces(client):
        if loop.time() > deadline:
            raise Failure("the BL does not serve %s" % " and ".join(interfaces))
        await asyncio.sleep(0.1)


async def startup(client, initialize_args):
    # The interface is listed once its provider has reached the BL's Lifecycle.
    await wait_until_served(client, [LIFECYCLE])
    print("served:", LIFECYCLE, flush=True)

    state = STATE_OF_OPERATION
    await client.register(COMPONENT, state, True)
    first = await client.signal(state)
    print("StateOfOperation:", first.get("args", {}).get("stateOfOperation"),
          "(no value yet)" if first.get("invalid") else "", flush=True)

    await client.request(COMPONENT, LIFECYCLE + ".Initialize", initialize_args)
    print("Initialize: accepted", flush=True)
    started = await client.signal(state, ready)
    print("StateOfOperation: %s" % started["args"]["stateOfOperation"], flush=True)

    token, reply = await client.request(COMPONENT, LIFECYCLE + ".GetVersion")
    if reply.get("token") != token:
        raise Failure("GetVersion answered with token %r" % reply.get("token"))
    version = reply.get("args", {}).get("apiVersion", {})
    print("GetVersion: %s.%s.%s %s (token %d)" % (
        version.get("MajorNum"), version.get("MinorNum"), version.get("MicroNum"),
        version.get("VersionString", ""), token), flush=True)


async def bring_up(client):
    """The BL STARTED before a command, as an HMI brings it up at its own start: after a host
    start nothing but Lifecycle answers until Initialize has come (startup, with the shipped
    "args"). A BL on its way (an update installing, a restart) is waited for instead."""
    state = STATE_OF_OPERATION
    await wait_until_served(client, [LIFECYCLE])
    await client.register(COMPONENT, state, True)
    await client.signal(state)
    if client.state in READY:
        return
    if client.state in ("UNKNOWN", "STOPPED"):
        # On stderr, beside the command's own output.
        print("StateOfOperation: %s: Initialize first, as startup does" % client.state,
              file=sys.stderr, flush=True)
        with open(INITIALIZE_ARGS, encoding="utf-8") as f:
            await client.request(COMPONENT, LIFECYCLE + ".Initialize", json.load(f))
    else:
        print("StateOfOperation: %s: waiting until STARTED" % client.state, file=sys.stderr,
              flush=True)
    with client.following(max(client.timeout, 120.0)):
        await client.signal(state, ready)
    print("StateOfOperation: %s" % client.state, file=sys.stderr, flush=True)


async def request_when_started(client, method, args=None, attempts=40):
    """The request, asked again while the navigation (re)starts and refuses calls."""
    for attempt in range(attempts):
        try:
            return await client.request(COMPONENT, method, args)
        except Failure:
            if attempt == attempts - 1:
                raise
            await asyncio.sleep(0.5)
            await wait_started(client)


async def wait_started(client):
    """Until the newest StateOfOperation says the BL answers every call (registered once per
    connection; the session keeps the newest value)."""
    state = STATE_OF_OPERATION
    if (COMPONENT, state) not in client.registered:
        await client.register(COMPONENT, state, True)
        await client.signal(state)
    client.drop(state)
    if client.state not in READY:
        await client.signal(state, ready)


def add_startup(sub):
    start = sub.add_parser("startup", help="served interfaces, Initialize, state STARTED, the version")
    start.add_argument("--initialize-args", default=INITIALIZE_ARGS,
                       help="the \"args\" of Initialize (a whole ConfigurationInfos)")
    start.set_defaults(run=lambda client, options: startup(client, read_initialize_args(options)))


def read_initialize_args(options):
    with open(options.initialize_args, encoding="utf-8") as f:
        return json.load(f)


def add_call(sub):
    call = sub.add_parser("call", help="one call: Interface.Operation '{args}' and its answer")
    call.add_argument("name", type=full_name,
                      help="Interface.Operation (Lifecycle.GetVersion, or its full name "
                      "com.quellor.navigation.Lifecycle.GetVersion)")
    call.add_argument("args", nargs="?", help="JSON text of \"args\"")
    call.add_argument("--wait", action="store_true",
                      help="wait until the BL serves the interface (a framework side's, say)")
    call.set_defaults(run=run_call)


# A call as it is typed, for the messages of a call that cannot be made.
CALL_EXAMPLE = "e.g. call Lifecycle.GetVersion '{}'"


async def run_call(client, options):
    interface, _, operation = options.name.rpartition(".")
    if not interface or not operation:
        raise Failure("%r names no operation: the interface's name, a dot and the "
                      "operation (%s)" % (options.name, CALL_EXAMPLE))
    try:
        args = json.loads(options.args) if options.args else None
    except ValueError as error:
        raise Failure("the arguments %r are not JSON (%s): the operation's \"args\" as a JSON "
                      "object, quoted for the shell (%s)" % (options.args, error, CALL_EXAMPLE)) \
            from None
    component = "" if interface == AVAILABILITY else COMPONENT
    if options.wait:
        await wait_until_served(client, [interface])
    try:
        _, reply = await client.request(component, options.name, args)
    except Failure as error:
        if error.reply.get("builtinError") == "InvalidMethod":
            raise Failure("%s: the BL serves no such operation (the interfaces and their "
                          "operations are under idl/; %s)" % (error, CALL_EXAMPLE)) from None
        if error.reply.get("builtinError") == "InvalidArguments":
            arguments = described(interface, operation)
            if arguments is not None:
                raise Failure("%s: %s takes %s" % (error, operation, "; ".join(arguments) or
                                                   "no arguments")) from None
        raise
    print(json.dumps(reply, indent=2))


def add_watch(sub):
    watch = sub.add_parser("watch", help="signals as they come")
    watch.add_argument("name", type=full_name,
                       help="Interface.Signal (Map.LinkedMode, or its full name)")
    watch.add_argument("--count", type=int, metavar="N", help="stop after N values")
    watch.set_defaults(run=run_watch)


async def run_watch(client, options):
    await client.register(COMPONENT, options.name, True)
    seen = 0
    while options.count is None or seen < options.count:
        # A signal may keep its value for long: only the first wait is one answer's.
        with client.following() if seen else contextlib.nullcontext():
            message = await client.signal(options.name)
        seen += 1
        print(json.dumps(message.get("args")), "(invalid)" if message.get("invalid") else "",
              flush=True)
