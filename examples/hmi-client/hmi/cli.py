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


# What a command needs of the host beyond scripts/run-main.sh as shipped: said before it starts
# and again when it fails.
FRAMEWORK_SIDE = "the host option --interface.json_framework_side=true"
VICS_SOURCE = ("the host option --main.traffic_source=vics (as shipped, Traffic and "
               "TrafficInfoExtension reach the online traffic controller)")
HOST_NEEDS = {
    "detour": "the host option --IVI_REG_ENABLE.traffic=true (the engine's traffic alternatives)",
    "off-route": "the host started with QZ_POS_REQUESTS=FILE in its environment, and the same "
                 "FILE here (QZ_POS_REQUESTS or --requests FILE)",
    "carplay": "the host started with QZ_MIDDLEWARE_REQUESTS=FILE in its environment, and the "
               "same FILE here (QZ_MIDDLEWARE_REQUESTS or --requests FILE)",
    "map-touch": "the host started with QZ_TOUCH_REQUESTS=FILE in its environment (the stand-in "
                 "window manager's touches)",
    "update": "the host option --IVI.dbupdate_enabled=true and a medium the host announces "
              "(QZ_HOST_MEDIA=FOLDER); mgr/bl/dbu/README.md",
    "carmaker-update": "the host option --IVI.dbupdate_enabled=true and a medium the host "
                       "announces (QZ_HOST_MEDIA=FOLDER); mgr/bl/dbu/README.md",
    "traffic": VICS_SOURCE,
    "vics": VICS_SOURCE,
    "framework-side": FRAMEWORK_SIDE,
    "popup": FRAMEWORK_SIDE,
    "speak": "an announcement: guidance must speak, from another client beside this one "
             "(guide or speech)",
}


async def run(options):
    async with connect(options.host, options.port, options.timeout, options.verbose) as client:
        client.follow = options.follow
        await options.run(client, options)


def main(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=22529)
    parser.add_argument("--timeout", type=float, default=20.0,
                        help="seconds to wait for each answer")
    parser.add_argument("--follow", type=float, metavar="SECONDS",
                        help="follow a guided drive (guide, drive, road, route-list, ...) for "
                             "SECONDS at most, then stop guidance; without it, to its end (the "
                             "host's --pellium.demo_speed sets the pace)")
    parser.add_argument("--verbose", action="store_true", help="print every message")
    sub = parser.add_subparsers(dest="command", required=True)
    for add in COMMANDS:
        add(sub)
    options = parser.parse_args()
    needs = HOST_NEEDS.get(options.command)
    if needs:
        print("%s needs %s" % (options.command, needs), file=sys.stderr, flush=True)
    try:
        asyncio.run(run(options))
    except (Failure, asyncio.TimeoutError, OSError, websockets.WebSocketException) as error:
        print("failed:", str(error) or type(error).__name__, file=sys.stderr)
        if needs:
            print("%s needs %s" % (options.command, needs), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0
    print("ok")
    return 0
