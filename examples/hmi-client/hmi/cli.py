"""The command line: the global options, each area's sub-commands, one session to run one."""

import argparse
import asyncio
import socket
import sys
import time

import websockets

from . import (address, cloud, engineering, framework, guidance, maps, memory, middleware, poi,
               position, route_lists, routing, safety, search, speech, startup, traffic, update)
from .interfaces import LIFECYCLE
from .session import AVAILABILITY, Failure, Needs, connect
from . import host

# Each adds its sub-command's parser and sets its "run" (client, options); in the order the
# usage lists them.
COMMANDS = (
    startup.add_startup,
    position.add_position,
    startup.add_call,
    memory.add_addressbook,
    memory.add_routes,
    routing.add_route,
    poi.add_poi,
    routing.add_highway,
    speech.add_speak,
    speech.add_speak_address,
    middleware.add_middleware,
    speech.add_speech,
    maps.add_map,
    maps.add_map_pick,
    maps.add_map_icons,
    maps.add_map_track,
    maps.add_map_route,
    maps.add_map_move,
    maps.add_map_touch,
    maps.add_map_avoid,
    guidance.add_guide,
    route_lists.add_drive,
    route_lists.add_route_list,
    route_lists.add_highway_list,
    guidance.add_detour,
    guidance.add_road,
    guidance.add_guidance_settings,
    guidance.add_off_route,
    guidance.add_carplay,
    safety.add_safety,
    search.add_search,
    update.add_update,
    update.add_carmaker_update,
    engineering.add_engineering,
    address.add_address,
    traffic.add_traffic,
    traffic.add_vics,
    framework.add_framework_side,
    framework.add_popup,
    traffic.add_tpeg,
    cloud.add_cloud,
    startup.add_watch,
)


# Commands that talk to the BL in any state: the start-up road itself (position walks it with
# Initialize "args" of its own), and the framework side (a peer the BL asks, not a client of
# its navigation).
ANY_STATE = {"startup", "position", "framework-side"}


def needs_started(options):
    """Whether the command needs the BL STARTED: all but those of ANY_STATE, and a call or a
    watch of Lifecycle's own (or of which interfaces are served)."""
    if options.command in ANY_STATE:
        return False
    if options.command in ("call", "watch"):
        return not options.name.startswith((LIFECYCLE + ".", AVAILABILITY + "."))
    return True


# How a user starts the host this client talks to.
START_HOST = "start scripts/run-main.sh"


def host_listens(host, port):
    """Whether something still takes connections on the host's JSON port."""
    try:
        with socket.create_connection((host, port), timeout=2):
            return True
    except OSError:
        return False


async def run(options):
    connected = False
    try:
        async with connect(options.host, options.port, options.timeout,
                           options.verbose) as client:
            connected = True
            client.follow = options.follow
            client.started = options.started
            client.hosted = host.find(options.host, options.port)
            if needs_started(options):
                await startup.bring_up(client)
            await options.run(client, options)
    except ConnectionRefusedError:
        if connected:
            raise
        raise Failure("no BL on %s:%d: %s (or --port PORT for a host on another port)"
                      % (options.host, options.port, START_HOST)) from None
    except websockets.ConnectionClosed as error:
        if not host_listens(options.host, options.port):
            raise Failure("the host stopped (no BL on %s:%d any more)"
                          % (options.host, options.port)) from None
        raise Failure("the BL closed the connection (%s)" % error) from None


def add_global_flags(parser, suppress=False):
    """The flags of every command; with suppress (a command's own copy) one given after the
    command overrides the one before it, and one not given there leaves it as it is."""
    def default(value):
        return argparse.SUPPRESS if suppress else value
    parser.add_argument("--host", default=default("127.0.0.1"))
    parser.add_argument("--port", type=int, default=default(22529))
    parser.add_argument("--timeout", type=float, default=default(20.0),
                        help="seconds to wait for each answer")
    parser.add_argument("--follow", type=float, metavar="SECONDS", default=default(None),
                        help="follow a guided drive (guide, drive, road, route-list, ...) until "
                             "SECONDS after the command's start at most, then stop guidance (a "
                             "drive the command did not start goes on); without it, to its end "
                             "(the host's --pellium.demo_speed sets the pace)")
    parser.add_argument("--verbose", action="store_true", default=default(False),
                        help="print every message")


class Commands:
    """The sub-commands' parsers, each with the global flags too (they may follow the command)."""

    def __init__(self, sub):
        self.sub = sub
        self.common = argparse.ArgumentParser(add_help=False)
        add_global_flags(self.common, suppress=True)
        self.parsers = {}

    def add_parser(self, name, **keywords):
        keywords["parents"] = list(keywords.get("parents", [])) + [self.common]
        parser = self.sub.add_parser(name, **keywords)
        self.parsers[name] = parser
        return parser


def parse(parser, commands, arguments=None):
    """The options; a word neither the command nor the global flags know is refused with the
    command's usage (the top level's would list every command instead)."""
    options, unknown = parser.parse_known_args(arguments)
    if unknown:
        commands.parsers[options.command].error("unrecognized arguments: %s" % " ".join(unknown))
    return options


def main(description):
    # --follow counts from here: the connection, the start-up road and a route's calculation
    # are part of the time a user gives a command.
    started = time.monotonic()
    parser = argparse.ArgumentParser(description=description)
    add_global_flags(parser)
    commands = Commands(parser.add_subparsers(dest="command", required=True))
    for add in COMMANDS:
        add(commands)
    options = parse(parser, commands)
    options.started = started
    # What a command does here without the BL (a file it writes for the host), instead.
    if getattr(options, "local", None) and options.local(options):
        print("ok")
        return 0
    try:
        asyncio.run(run(options))
    except Needs as error:
        # What the host or the command line lacks, once the command has found it missing.
        print("%s needs %s" % (options.command, error), file=sys.stderr)
        return 1
    except (Failure, asyncio.TimeoutError, OSError, websockets.WebSocketException) as error:
        print("failed:", str(error) or type(error).__name__, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0
    print("ok")
    return 0
