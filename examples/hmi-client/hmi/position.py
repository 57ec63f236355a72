"""Position: the vehicle's position and speed, and the demo drive.

    hmi_client.py --port 22529 position [--demo] [--count 3] [--speed-port 21003] [--address]
                  [--gnss] [--route 48.2 11.65 [--mode set|activate]]
                                            the start-up road, then the vehicle position and
                                            speed from PositionStatusInfo (in demo mode it
                                            must move; a vehicle standing still sends it only
                                            on a change, so the command ends when 11 s pass
                                            without one); --demo --route guides a route to the
                                            coordinates and starts the demo drive (StartDemo):
                                            the engine's simulated vehicle drives it, and the
                                            position must move along it towards the
                                            destination, until StopDemo; with --mode demo
                                            mode is switched on during guidance instead
                                            (SetDemoMode, or ActivateDemoMode): the simulated
                                            vehicle takes over at the demo mode's speed, and
                                            switching it off ends the demo guidance; the
                                            position is always the engine's (--demo without
                                            --route: its simulation's own demo drive), shown
                                            once the engine has reported one;
                                            --speed-port also reads as many
                                            velocities from the BL's speed socket (a plain TCP
                                            client on 127.0.0.1): the head unit's, 0 while the
                                            vehicle stands, whatever a demo drives (a heartbeat
                                            first brings up the BL's link to it); --address
                                            waits for the address of the position
                                            (PositionInfo) and asks
                                            for it as the current location; --gnss for
                                            the receiver's snapshot (GnssDataInfo, local time)
"""

import asyncio
import json
import math

from .session import COMPONENT, Failure, Timeout
from .interfaces import GUIDANCE, MIDDLEWARE, POSITION, ROUTING
from .middleware import heartbeat_linked
from .routing import calculate_tour, start_guidance
from .startup import INITIALIZE_ARGS, read_initialize_args, served_interfaces, startup
from .arguments import add_place, add_switches

# Two of the BL's five-second position steps.
STANDING_WAIT = 11.0


def position_of(message):
    """The latitude and longitude of a PositionStatusInfo signal."""
    info = message.get("args", {}).get("positionStatusInfo", {})
    return info.get("latitude", 0.0), info.get("longitude", 0.0)


def has_position(message):
    """A PositionStatusInfo value with a position: not the one of a BL that has heard no position
    from the engine yet (no information, 0/0)."""
    info = message.get("args", {}).get("positionStatusInfo", {})
    return not message.get("invalid") and (
        info.get("positionStatusInfo", "NO_INFO") != "NO_INFO"
        or info.get("latitude", 0.0) != 0.0 or info.get("longitude", 0.0) != 0.0)


async def guided_demo(client, destination):
    """Guides a route to the destination and starts the demo drive on it: the PositionStatusInfo
    signal's name (signed in) and where the vehicle stood."""
    await client.guidance_active()
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    status = POSITION + ".PositionStatusInfo"
    await client.register(COMPONENT, status, True)
    start = position_of(await client.signal(status, has_position))
    await client.request(COMPONENT, POSITION + ".StartDemo")
    return status, start


async def demo_along_route(client, destination, count):
    """The demo drive on the engine along a guided route: the position moves from where the
    vehicle stood towards the destination, and stands again after StopDemo."""
    status, start = await guided_demo(client, destination)
    print("demo drive started at %.6f %.6f" % start, flush=True)

    def where(message):
        info = message.get("args", {}).get("positionStatusInfo", {})
        return position_of(message) + (info,)

    def distance(point):
        return math.hypot(point[0] - destination[0], point[1] - destination[1])

    seen = [start]
    while len(seen) <= count:
        latitude, longitude, info = where(await client.signal(status, has_position))
        if (latitude, longitude) == seen[-1]:
            continue
        if distance((latitude, longitude)) >= distance(seen[-1]):
            raise Failure("the demo drive moved away from the destination: %.6f %.6f" % (
                latitude, longitude))
        seen.append((latitude, longitude))
        print("demo position: %.6f %.6f heading %s speed %s" % (
            latitude, longitude, info.get("headingAsString"), info.get("speedAsString")),
            flush=True)
    await client.request(COMPONENT, POSITION + ".StopDemo")
    print("demo drive stopped", flush=True)


async def demo_mode_along_route(client, destination, count, activate):
    """Demo mode switched on while a route is guided (SetDemoMode ON, or ActivateDemoMode with
    --activate): the engine's simulated vehicle takes over the guided route and drives it at the
    demo mode's speed (SetDemoModeSpeed 300: three times the road's pace) towards the
    destination; switched off again, demo guidance ends with it."""
    guidance = GUIDANCE + ".GuidanceActive"
    await client.register(COMPONENT, guidance, False)
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    status = POSITION + ".PositionStatusInfo"
    active = POSITION + ".DemoModeActive"
    await client.register(COMPONENT, status, True)
    await client.register(COMPONENT, active, True)

    def info(message):
        return message.get("args", {}).get("positionStatusInfo", {})

    def demo_mode(on):
        return lambda m: not m.get("invalid") and \
            m.get("args", {}).get("isDemoModeActive") is on

    # Off before it was ever switched: the forced registration's answer may be the default
    # marked invalid (no value yet), which says off as well.
    await client.signal(active, lambda m: m.get("args", {}).get("isDemoModeActive") is False)
    # Outside the demo the position is the engine's: the vehicle on the guided road.
    road = info(await client.signal(status, lambda m: info(m).get("speed", 0) > 0))["speed"]
    print("guided at %.0f km/h" % road, flush=True)
    if activate:
        await client.request(COMPONENT, POSITION + ".ActivateDemoMode")
        name = "ActivateDemoMode"
    else:
        await client.request(COMPONENT, POSITION + ".SetDemoMode", {"demoModeState": "ON"})
        name = "SetDemoMode ON"
    await client.signal(active, demo_mode(True))
    print("demo mode on (%s)" % name, flush=True)
    if not activate:
        _, reply = await client.request(COMPONENT, POSITION + ".GetDemoMode")
        print("GetDemoMode: %s" % str(reply.get("args", {}).get("DemoMode")).lower(), flush=True)
    await client.request(COMPONENT, POSITION + ".SetDemoModeSpeed", {"speedInPercent": 300})

    def fast(message):
        return not message.get("invalid") and info(message).get("speed", 0) > 2.5 * road

    def distance(point):
        return math.hypot(point[0] - destination[0], point[1] - destination[1])

    seen = []
    while len(seen) < count:
        shown = info(await client.signal(status, fast))
        where = (shown.get("latitude", 0.0), shown.get("longitude", 0.0))
        if seen and where == seen[-1]:
            continue
        if seen and distance(where) >= distance(seen[-1]):
            raise Failure("the demo vehicle moved away from the destination: %.6f %.6f" % where)
        seen.append(where)
        print("demo mode position: %.6f %.6f speed %.1f times the road's" % (
            where[0], where[1], shown["speed"] / road), flush=True)
    if activate:
        await client.request(COMPONENT, POSITION + ".DeactivateDemoMode")
    else:
        await client.request(COMPONENT, POSITION + ".SetDemoMode", {"demoModeState": "OFF"})
    await client.signal(active, demo_mode(False))
    print("demo mode off", flush=True)
    await client.signal(guidance, lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false (the demo guidance ended)", flush=True)


async def speed_socket_velocities(port, count, timeout):
    """The first velocities the speed socket sends: {"class":"ATT","speed":N} texts, back to
    back with nothing between them."""
    reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), timeout)
    decoder = json.JSONDecoder()
    text = ""
    velocities = []
    try:
        while len(velocities) < count:
            chunk = await asyncio.wait_for(reader.read(512), timeout)
            if not chunk:
                raise Failure("the speed socket closed the connection")
            text += chunk.decode("ascii")
            while text:
                try:
                    message, end = decoder.raw_decode(text)
                except ValueError:
                    break
                text = text[end:]
                if message.get("class") != "ATT" or not isinstance(message.get("speed"), int):
                    raise Failure("unexpected speed socket text %r" % message)
                velocities.append(message["speed"])
    finally:
        writer.close()
    return velocities[:count]


async def filled(client, signal, key, field):
    """The args[key] of the signal's first valid value that has the field."""
    message = await client.signal(
        signal, lambda m: not m.get("invalid") and m.get("args", {}).get(key, {}).get(field))
    return message["args"][key]


async def position(client, initialize_args, demo, count, speed_port=None, address=False,
                   gnss=False, route=None, mode=None):
    await startup(client, initialize_args)
    if (COMPONENT, POSITION) not in await served_interfaces(client):
        raise Failure("%s is not served" % POSITION)
    if demo and route and mode:
        await demo_mode_along_route(client, route, count, mode == "activate")
    elif demo and route:
        await demo_along_route(client, route, count)
    elif demo:
        await client.request(COMPONENT, POSITION + ".SetDemoMode", {"demoModeState": "ON"})
        print("SetDemoMode: ON", flush=True)
    status = POSITION + ".PositionStatusInfo"
    along_route = demo and route
    if not along_route:
        await client.register(COMPONENT, status, True)
    seen = []
    while len(seen) < count and not along_route:
        try:
            if seen and not demo:
                # A vehicle standing still sends nothing new: its position goes out on a change.
                with client.following(STANDING_WAIT):
                    message = await client.signal(status, has_position)
            else:
                message = await client.signal(status, has_position)
        except Timeout:
            print("the vehicle stands (no change in %g s)" % STANDING_WAIT, flush=True)
            break
        info = message.get("args", {}).get("positionStatusInfo", {})
        where = (info.get("latitude"), info.get("longitude"))
        if seen and where == seen[-1] and demo:
            continue
        seen.append(where)
        print("position: %.6f %.6f heading %s speed %s" % (
            where[0], where[1], info.get("headingAsString"), info.get("speedAsString")),
            flush=True)
    if demo and not route and len(set(seen)) < 2:
        raise Failure("the demo position did not move")
    if speed_port is not None:
        # The velocities are the head unit's: its link comes up with the HMI's heartbeat.
        connected = MIDDLEWARE + ".NotifyConnected"
        await client.register(COMPONENT, connected, True)
        await client.signal(connected)
        await heartbeat_linked(client)
        for velocity in await speed_socket_velocities(speed_port, count, client.timeout):
            print("speed socket: %d" % velocity, flush=True)
    if address:
        await client.register(COMPONENT, POSITION + ".PositionInfo", True)
        info = await filled(client, POSITION + ".PositionInfo", "positionInfo", "currentCity")
        print("address: %s %s, %s %s, %s, %s (%s)" % (
            info.get("currentStreet"), info.get("currentStreetNumber"), info.get("currentZipCode"),
            info.get("currentCity"), info.get("currentState"), info.get("currentCountry"),
            info.get("positionInfo")), flush=True)
        # The same address as the current location, at the vehicle's position.
        await client.register(COMPONENT, POSITION + ".CurrentLocation", False)
        await client.request(COMPONENT, POSITION + ".GetCurrentLocation")
        info = await filled(client, POSITION + ".CurrentLocation", "locationInfo", "currentCity")
        print("current location: %s, %s %s, %s %s, %s (%.4f %.4f)" % (
            info.get("currentStreet"), info.get("currentDistrict"), info.get("currentCity"),
            info.get("currentStateCode"), info.get("currentState"), info.get("currentCountryCode"),
            info.get("currentLatitude"), info.get("currentLongitude")), flush=True)
    if gnss:
        # The receiver's own snapshot carries its dilution of precision.
        await client.register(COMPONENT, POSITION + ".GnssDataInfo", True)
        info = await filled(client, POSITION + ".GnssDataInfo", "gnssDataInfo", "hdopValue")
        print("gnss: %s %s %s, %d of %d satellites (%s), hdop %s" % (
            info.get("gnssDataInfo"), info.get("time"), info.get("gnssMode"),
            info.get("numberOfUsedSatellites"), info.get("numberOfVisibleSatellites"),
            info.get("satelliteTypeUsed"), info.get("hdopValue")), flush=True)


def add_position(sub):
    pos = sub.add_parser("position", help="the position and speed (--demo: the moving demo position)")
    pos.add_argument("--initialize-args", default=INITIALIZE_ARGS)
    pos.add_argument("--demo", action="store_true", help="switch demo mode on first")
    pos.add_argument("--count", type=int, default=3, help="positions to print")
    pos.add_argument("--speed-port", type=int, help="also read velocities from this speed socket")
    add_switches(pos,
        ("--address", "wait for the position's address"),
        ("--gnss", "wait for the GNSS receiver's snapshot"))
    add_place(pos, "--route", help="with --demo: the demo drive on the engine along a route there")
    pos.add_argument("--mode", choices=("set", "activate"),
                     help="with --demo --route: demo mode switched on and off during guidance "
                          "(SetDemoMode, or ActivateDemoMode and DeactivateDemoMode) instead of "
                          "StartDemo")
    pos.set_defaults(run=run_position)


async def run_position(client, options):
    await position(client, read_initialize_args(options), options.demo, options.count,
                   options.speed_port, options.address, options.gnss, options.route,
                   options.mode)
