"""The command line: the global options, each area's sub-commands, one session to run one."""

import argparse
import asyncio
import sys

import websockets

from . import (address, cloud, engineering, framework, guidance, maps, memory, middleware, poi,
               position, route_lists, routing, safety, search, speech, startup, traffic, update)
from .session import Failure, connect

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


async def run(options):
    async with connect(options.host, options.port, options.timeout, options.verbose) as client:
        await options.run(client, options)


def main(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=22529)
    parser.add_argument("--timeout", type=float, default=20.0,
                        help="seconds to wait for each answer")
    parser.add_argument("--verbose", action="store_true", help="print every message")
    sub = parser.add_subparsers(dest="command", required=True)
    for add in COMMANDS:
        add(sub)
    options = parser.parse_args()
    try:
        asyncio.run(run(options))
    except (Failure, asyncio.TimeoutError, OSError, websockets.WebSocketException) as error:
        print("failed:", error or type(error).__name__, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0
    print("ok")
    return 0
