"""Guidance: guidance on a tour, its maneuvers, views, lanes and arrivals, the detour, the road,
the guidance settings, off route and Carplay.

    hmi_client.py --port 22529 guide [--via 48.45 10.07] [--to 48.52 10.07] [--stop] [--arrivals]
                                     [--views] [--countdown] [--decisions] [--lanes]
                                            a route through the stops, then guidance on it: the
                                            next maneuver with its lanes and the arrival as the
                                            drive goes on, the waypoint and the destination
                                            reached; --stop stops guidance at the first maneuver
                                            and sees the next maneuver cleared; --arrivals also
                                            prints each destination's remaining distance and
                                            time, the next one marked with *; --views the
                                            guidance view of each junction as it shows and goes;
                                            --countdown each update of the next maneuver's
                                            distance and time; --decisions the lanes of each
                                            decision point (a fork without a maneuver) shortly
                                            before it, and their end once it is passed; --lanes
                                            each lane of the next maneuver (and with
                                            --decisions of each decision point), left to right:
                                            its status and its direction bits, all it allows
                                            and those that follow the route; given no place
                                            (--via, --to) it follows the drive that runs when
                                            it starts, if one does, and leaves it running
    hmi_client.py --port 22529 detour [--to 48.262 10.85]
                                            guidance to the destination with the detour the
                                            engine's traffic alternative offers (the host's
                                            [IVI_REG_ENABLE] traffic on): the time and distance
                                            it saves, as RouteUpdateForDRG shows them
    hmi_client.py --port 22529 guidance-settings [--eta on|off] [--voice on|off]
                                            the guidance settings' isETA; --eta changes it and
                                            --voice voice guidance (voiceGuidanceMode), each
                                            applied (Lifecycle ApplySettings)
"""

import asyncio
import json
import os
import sys
import time

from .session import COMPONENT, Failure, Needs, Timeout
from .interfaces import GUIDANCE, LIFECYCLE, MIDDLEWARE, POSITION, ROUTING
from .memory import show
from .middleware import heartbeat_linked
from .position import guided_demo, position_of
from .routing import calculate_tour, start_guidance
from .arguments import (MIDDLEWARE_REQUESTS, MOTORWAY_TO, NEAR_TO, NEAR_VIA, POS_REQUESTS,
                        add_place, add_switches, add_tour, append_request, request_file,
                        require_request_file, tour_of)


def lanes_text(lanes):
    """The lanes left to right: R recommended, - not."""
    return "".join("R" if lane.get("laneStatus") == "RECOMMENDED" else "-" for lane in lanes)


def lane_bits_text(lanes):
    """Each lane left to right: its status, the directions it allows and those of the route."""
    return ", ".join("%s 0x%x/0x%x" % (lane.get("laneStatus"),
                                       lane.get("combinedFollowingLaneDirection", 0),
                                       lane.get("guidedFollowingLaneDirection", 0))
                     for lane in lanes)


def arrivals_text(infos):
    """Every destination's remaining distance and time, the next one marked."""
    current = infos.get("currentDestinationIndex", 0)
    return "; ".join("%s%d: %d m (%s), %d s (%s)" % (
        "*" if i == current else "", i + 1, e.get("distanceToDest", 0),
        e.get("distanceToDestination"), e.get("timeToDest", 0), e.get("timeToDestination"))
        for i, e in enumerate(infos.get("arrivalInfos", [])))


async def guide(client, via, destination, stop, arrivals=False, views=False, countdown=False,
                decisions=False, lane_bits=False, own=True):
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await client.guidance_active()
    for signal in ("NextManeuverInfos", "LaneInfos", "ArrivalInfos", "FinalDestinationReached",
                   "ManeuverViewInfo"):
        await client.register(COMPONENT, GUIDANCE + "." + signal, False)
    if await guide_tour(client, via, destination, own, "RouteCalculationStatus: COMPLETED"):
        # What came before guidance was active is the calculated route's own arrival (the
        # engine's overview, its toll), not the guided one.
        client.drop(GUIDANCE + ".ArrivalInfos")

    names = [GUIDANCE + "." + n for n in ("NextManeuverInfos", "LaneInfos", "ArrivalInfos",
                                          "FinalDestinationReached", "GuidanceActive",
                                          "ManeuverViewInfo")]
    shown_street, shown_distance, shown_index = None, None, None
    shown_symbol = None
    shown_view = None
    decision_lanes = ""
    deadline = follow_deadline(client)
    ended = False
    while True:
        message = await take_followed(
            client, deadline, lambda m: m.get("type") == "signal" and m.get("signal") in names,
            "awaited message")
        if message is None:
            if not await stop_followed(client):
                break
            deadline = None
            continue
        name = message["signal"].rpartition(".")[2]
        args = message.get("args", {})
        if name == "LaneInfos":
            # A decision point's lanes; the next maneuver's come inside NextManeuverInfos.
            listed = args.get("laneInfos", {}).get("LaneInfos", [])
            lanes = lanes_text(listed)
            if decisions and lanes != decision_lanes:
                print("decision lanes: %s" % (lanes or "none"), flush=True)
                if lane_bits and listed:
                    print("decision lane bits: %s" % lane_bits_text(listed), flush=True)
            decision_lanes = lanes
        elif name == "NextManeuverInfos":
            info = args.get("nextManeuverInfos", {})
            street = info.get("turnToStreets", "")
            if countdown and street:
                print("countdown: %s in %d m (%d s)" % (street, info.get("distanceManeuver", 0),
                                                     info.get("traveTimeToManeuver", 0)), flush=True)
            symbol = info.get("nextManeuverSymbolInfo", {})
            # A symbol can follow its street: a roundabout's exit angle comes in after it.
            if street and (street != shown_street or symbol.get("symbolIndex") != shown_symbol):
                shown_street = street
                shown_symbol = symbol.get("symbolIndex")
                exit_text = " exit %d" % symbol["roundaboutExitNumber"] \
                    if symbol.get("roundaboutExitNumberValid") else ""
                print("next maneuver: %s %s%s in %d m (%d s)%s" % (
                    symbol.get("symbolIndex"), street, exit_text, info.get("distanceManeuver", 0),
                    info.get("traveTimeToManeuver", 0),
                    " lanes " + lanes_text(info.get("LaneInfos", {}).get("LaneInfos", []))
                    if info.get("LaneInfos", {}).get("LaneInfos") else ""), flush=True)
                if lane_bits and info.get("LaneInfos", {}).get("LaneInfos"):
                    print("lane bits: %s" % lane_bits_text(info["LaneInfos"]["LaneInfos"]),
                          flush=True)
                if stop:
                    stop = False
                    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
                    print("guidance stopped", flush=True)
            elif not street and shown_street:
                print("next maneuver: none", flush=True)
                shown_street = ""
        elif name == "ArrivalInfos":
            entries = args.get("arrivalInfos", {}).get("arrivalInfos", [])
            index = args.get("arrivalInfos", {}).get("currentDestinationIndex", 0)
            if entries:
                last = entries[-1]
                metres = last.get("distanceToDest", 0)
                # One line per few kilometres, and one at every destination reached.
                if shown_distance is None or shown_distance - metres >= 4000 or \
                        (arrivals and index != shown_index):
                    shown_distance, shown_index = metres, index
                    if arrivals:
                        print("arrivals: " + arrivals_text(args["arrivalInfos"]), flush=True)
                    print("arrival: %d m (%s), %d s (%s)" % (
                        metres, last.get("distanceToDestination"), last.get("timeToDest", 0),
                        last.get("timeToDestination")), flush=True)
            elif shown_distance is not None:
                print("arrival: none", flush=True)
                shown_distance = None
        elif name == "FinalDestinationReached":
            if args.get("isFinalDestinationReached"):
                print("destination reached", flush=True)
        elif name == "ManeuverViewInfo" and views:
            info = args.get("maneuverViewInfo", {})
            kind = info.get("maneuverViewType", "NONE")
            if kind != "NONE":
                shown_view = kind
                maneuver = info.get("maneuverId", 0)
                # 4294967295 (-1): the view names no maneuver of the engine's.
                print("guidance view: %s%s" % (kind, "" if maneuver == 4294967295
                                               else " of maneuver %d" % maneuver), flush=True)
            elif shown_view:
                shown_view = None
                print("guidance view: none", flush=True)
        elif name == "GuidanceActive":
            if not guidance_went_on(client, args):
                print("guidance active: false", flush=True)
                ended = True
                break
    # Nothing of the drive stays on show.
    if ended and shown_street:
        raise Failure("the next maneuver outlived guidance: %s" % shown_street)


TRAFFIC_ALTERNATIVES = ("the host option --IVI_REG_ENABLE.traffic=true (the engine's traffic "
                        "alternatives)")


async def off_route(client, destination, requests):
    """Guidance to the destination; then the vehicle leaves the route (the stand-in engine's
    positioning reads "off_route" from its request file, QZ_POS_REQUESTS): NotifyActiveRouteChange
    says off the route, and on it again once the engine guides a route anew; guidance is then
    stopped."""
    require_request_file(requests, POS_REQUESTS)
    name = GUIDANCE + ".NotifyActiveRouteChange"
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.guidance_active()
    await client.register(COMPONENT, name, True)
    first = await client.signal(name)
    print("off route: %s" % json.dumps(first.get("args", {}).get("isOffRoute")), flush=True)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    append_request(requests, "off_route")
    try:
        await client.signal(name, lambda m: m.get("args", {}).get("isOffRoute") is True)
    except Timeout:
        # The host reads another file, or none: the drive is not left running behind.
        await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
        raise Needs(POS_REQUESTS) from None
    print("off route: true", flush=True)
    await client.signal(name, lambda m: m.get("args", {}).get("isOffRoute") is False)
    print("off route: false, a route taken again", flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def carplay(client, destination, requests):
    """The head unit stops the navigation (StopNavi, which the host's stand-in middleware sends
    for a line of its request file, QZ_MIDDLEWARE_REQUESTS, once the first heartbeat linked it):
    guidance mutes its voice and tells through Carplay whether the demo drive runs; first with
    none, then, the navigation started again (StartNavi), during a guided demo drive to the
    destination."""
    require_request_file(requests, MIDDLEWARE_REQUESTS)
    name = GUIDANCE + ".Carplay"
    await client.register(COMPONENT, name, True)
    first = await client.signal(name)
    print("carplay demo on: %s" % json.dumps(first.get("args", {}).get("isDemoOn")), flush=True)
    connected = MIDDLEWARE + ".NotifyConnected"
    await client.register(COMPONENT, connected, True)
    await client.signal(connected)
    await heartbeat_linked(client)
    print("middleware connected", flush=True)

    async def stop_navi(lines, until=None):
        # The demo counts as running once its guidance restarted, a moment after StartDemo's
        # answer: until names the value to wait for, asking again a few times.
        for attempt in range(40 if until is not None else 1):
            client.drop(name)
            for line in lines:
                append_request(requests, line)
            told = (await client.signal(name)).get("args", {}).get("isDemoOn")
            if until is None or told == until:
                break
            await asyncio.sleep(0.25)
        print("StopNavi: carplay demo on: %s" % json.dumps(told), flush=True)

    try:
        await stop_navi(["StopNavi"])
        status, start = await guided_demo(client, destination)
        await client.signal(status, lambda m: not m.get("invalid") and position_of(m) != start)
        print("demo drive running", flush=True)
        await stop_navi(["StartNavi", "StopNavi"], until=True)
        await client.request(COMPONENT, POSITION + ".StopDemo")
        print("demo drive stopped", flush=True)
    finally:
        # The navigation started again, as the head unit leaves it: a stopped one tells a
        # further StopNavi nothing, and its map views stay hidden.
        append_request(requests, "StartNavi")
    print("StartNavi: the navigation runs again", flush=True)


async def start_guided_tour(client, via, destination, names, own=True):
    """The tour calculated and guided, the named signals signed in to first; unless own, the
    drive that runs already is followed instead, when there is one (guide_tour). Whether this
    command guides its own drive."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await client.guidance_active()
    for name in names:
        await client.register(COMPONENT, name, False)
    return await guide_tour(client, via, destination, own)


# A command that follows a drive and was given no place of its own follows the drive that runs
# when it starts (another terminal's, or one a command left running) instead of guiding a tour.
FOLLOWING = ("guidance is active already: following the drive that runs (not this command's; "
             "--to or --via guide a tour of its own instead)")
# What a command says when another client guides a route of its own under the drive it follows.
REPLACED = ("another client started guidance on a route of its own (StartGuidance): the drive "
            "this command followed was replaced, %d s after the command's start")


async def guide_tour(client, via, destination, own, calculated=None):
    """The tour calculated (calculated: the line printed then) and guided, a drive that runs
    being replaced (start_guidance says so); unless own, the drive that runs already is
    followed instead, when there is one. Whether the drive is this command's own (stored as
    client.own_drive: the end of --follow stops only such a drive)."""
    client.own_drive = own or not await client.guidance_active()
    if not client.own_drive:
        print(FOLLOWING, flush=True)
        return False
    await calculate_tour(client, via, destination)
    if calculated:
        print(calculated, flush=True)
    await start_guidance(client)
    return True


def guidance_went_on(client, args):
    """A GuidanceActive value during a drive: false when guidance ended; true when it is active
    again, which only a StartGuidance of another client makes it (a Failure, REPLACED), or, in
    demo mode, the simulation taking the guided route over (the drive goes on)."""
    if args.get("isGuidanceActive") is True:
        if client.demo_mode():
            return True
        raise Failure(REPLACED % (time.monotonic() - client.started))
    return False


def follow_deadline(client):
    """When a guided drive is to be stopped (time.monotonic()): --follow's seconds after the
    command's start, or None to follow it to its end; says which."""
    if client.follow is None:
        print("following the drive until guidance ends (--follow SECONDS stops sooner)",
              flush=True)
        return None
    deadline = client.started + client.follow
    print("following the drive until %g s after the command's start (--follow): %.2f s from now"
          % (client.follow, max(0.0, deadline - time.monotonic())), flush=True)
    return deadline


async def take_followed(client, deadline, accept, what, wait=None):
    """client.take(accept, what) before the deadline (None: none): the message, or None once the
    deadline has come. wait: the longest wait for one message (the session's timeout unless
    given)."""
    return await followed(client, deadline, lambda: client.take(accept, what), wait)


async def followed(client, deadline, awaited, wait=None):
    """The wait that awaited() starts, before the deadline (None: none): its result, or None
    once the deadline has come. wait: its longest time (the session's timeout unless given)."""
    wait = client.timeout if wait is None else wait
    limited = False
    if deadline is not None:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        limited = left <= wait
        wait = min(wait, left)
    try:
        with client.following(wait):
            return await awaited()
    except Timeout:
        if limited:
            return None
        raise


async def stop_followed(client):
    """Once the drive was followed as long as --follow says: guidance stopped when the drive is
    this command's (true), or left running when it is not (false)."""
    if not client.own_drive:
        print("followed until %g s after the command's start: the drive goes on (not this "
              "command's, --follow)" % client.follow, flush=True)
        return False
    print("followed until %g s after the command's start: guidance stopped (--follow)"
          % client.follow, flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    return True


async def while_guided(client, names, follow, deadline=False):
    """Hands each value of the named signals to follow(name, args) until guidance ends (true)
    or, at the deadline of --follow (follow_deadline's unless given; None: none), the drive
    followed is left running, not this command's (false)."""
    watched = tuple(names) + (GUIDANCE + ".GuidanceActive",)
    if deadline is False:
        deadline = follow_deadline(client)
    while True:
        message = await take_followed(
            client, deadline, lambda m: m.get("type") == "signal" and m.get("signal") in watched,
            "change while guided (%s)" % ", ".join(n.rsplit(".", 1)[-1] for n in watched),
            wait=3600.0)
        if message is None:
            if not await stop_followed(client):
                return False
            deadline = None
            continue
        args = message.get("args", {})
        if message["signal"] == GUIDANCE + ".GuidanceActive":
            if not guidance_went_on(client, args):
                print("guidance active: false", flush=True)
                return True
            continue
        follow(message["signal"], args)


async def road(client, destination, own=True):
    """Guidance along the motorway with the road the vehicle is on, each as it changes: whether
    it is a highway and its speed limit (Guidance), and the intersection of the position's
    address (Position PositionInfo: the decision point, road name or number guidance knows);
    after guidance the intersection is the address's own again."""
    highway, limit = GUIDANCE + ".RoadOnHighway", GUIDANCE + ".SpeedLimit"
    address = POSITION + ".PositionInfo"
    await start_guided_tour(client, None, destination, [highway, limit], own)
    await client.register(COMPONENT, address, True)
    shown = {}

    def intersection(args):
        return args.get("positionInfo", {}).get("currentIntersection") or "-"

    def show(what, text):
        if shown.get(what) != text:
            shown[what] = text
            print("%s: %s" % (what, text), flush=True)

    def follow(name, args):
        if name == highway:
            show("on highway", "true" if args.get("isOnHighway") else "false")
        elif name == limit:
            show("speed limit", "%d km/h" % args.get("speedlimit", 0))
        else:
            show("intersection", intersection(args))
    if not await while_guided(client, (highway, limit, address), follow):
        return
    during = shown.get("intersection")
    if client.follow is not None and time.monotonic() >= client.started + client.follow:
        # Its time is up: the address's next look is not waited for.
        print("intersection after guidance: not awaited (--follow)", flush=True)
        return
    # The address is looked at every few seconds: its next value once the guidance texts went.
    try:
        message = await asyncio.wait_for(client.signal(
            address, lambda m: intersection(m.get("args", {})) != during), 15)
        print("intersection after guidance: %s" % intersection(message.get("args", {})), flush=True)
    except asyncio.TimeoutError:
        print("intersection after guidance: %s" % during, flush=True)


def detour_text(proposal):
    """A detour proposal: the time and the distance it saves, each when it counts."""
    saved = []
    if proposal.get("shortenTimeValid"):
        saved.append("%s h %s min" % (proposal.get("shortenTimeHoursNoUnit"),
                                      proposal.get("shortenTimeMinutesNoUnit")))
    if proposal.get("shortenDistanceValid"):
        saved.append(proposal.get("shortenDistance"))
    return "detour on route %d saves %s" % (proposal.get("routeHandle", 0), ", ".join(saved))


async def detour(client, destination):
    """Guidance until the engine's traffic alternative is proposed as a detour, then stopped."""
    # Nothing over JSON tells whether the host has the option: its command line does, when it
    # runs here; otherwise said at once, before the drive.
    if client.hosted is not None:
        if not client.hosted.enabled("IVI_REG_ENABLE", "traffic"):
            raise Needs(TRAFFIC_ALTERNATIVES)
    else:
        print("detour: nothing the BL answers tells whether the host has the engine's traffic "
              "alternatives: waiting %g s for the engine's proposal; otherwise it needs %s"
              % (client.timeout, TRAFFIC_ALTERNATIVES), file=sys.stderr, flush=True)
    await start_guided_tour(client, None, destination, [GUIDANCE + ".RouteUpdateForDRG"])

    def proposed(message):
        proposal = message.get("args", {}).get("routeUpdateForDRG", {})
        return proposal.get("shortenTimeValid") or proposal.get("shortenDistanceValid")
    try:
        message = await client.signal(GUIDANCE + ".RouteUpdateForDRG", proposed)
    except Timeout:
        # No detour came (the host's traffic off): the drive is not left running behind.
        await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
        raise Needs(TRAFFIC_ALTERNATIVES) from None
    print(detour_text(message["args"]["routeUpdateForDRG"]), flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def guidance_settings(client, eta, voice=None):
    """The guidance settings' ETA switch (isETA) and voice guidance (voiceGuidanceMode): printed,
    and each one given ("on" or "off") changed, applied and waited for."""
    await client.register(COMPONENT, GUIDANCE + ".GuidanceSettingsChanged", True)
    current = await client.signal(GUIDANCE + ".GuidanceSettingsChanged")
    settings = current.get("args", {}).get("guidanceSettings", {})
    print("isETA: %s" % str(settings.get("isETA")).lower(), flush=True)
    for field, value in (("isETA", eta), ("voiceGuidanceMode", voice)):
        if value is None:
            continue
        wanted = value == "on"
        settings[field] = wanted
        await client.request(COMPONENT, GUIDANCE + ".UpdateGuidanceSettings",
                             {"guidanceSettings": settings})
        await client.request(COMPONENT, LIFECYCLE + ".ApplySettings")
        await client.signal(GUIDANCE + ".GuidanceSettingsChanged",
                            lambda m: m.get("args", {}).get("guidanceSettings", {}).get(field)
                            is wanted)
        print("%s: %s" % (field, str(wanted).lower()), flush=True)


def add_guide(sub):
    guiding = sub.add_parser("guide", help="guidance to a destination: next maneuvers, lanes and arrival")
    add_tour(guiding, NEAR_TO, NEAR_VIA)
    add_switches(guiding,
        "--stop",
        ("--arrivals", "also every destination's remaining distance and time"),
        ("--views", "also the guidance view (the junction picture) as it shows and goes"),
        ("--countdown", "also each update of the next maneuver's distance and time"),
        ("--decisions", "also the lanes of each decision point ahead, and their end"),
        ("--lanes", "also each lane's status and direction bits (all it allows/the route's)"))
    guiding.set_defaults(run=lambda client, options: guide(
        client, *tour_of(options)[:2], options.stop, options.arrivals, options.views,
        options.countdown, options.decisions, options.lanes, own=tour_of(options)[2]))


def add_detour(sub):
    proposal = sub.add_parser("detour", help="guidance until the traffic alternative's detour "
                              "is proposed")
    add_place(proposal, "--to", [48.262, 10.85])
    proposal.set_defaults(run=lambda client, options: detour(client, options.to))


def add_road(sub):
    roads = sub.add_parser("road", help="guidance along the motorway with the road the vehicle "
                           "is on: highway, speed limit and the position's intersection")
    add_tour(roads, MOTORWAY_TO)
    roads.set_defaults(run=lambda client, options: road(
        client, tour_of(options)[1], tour_of(options)[2]))


def add_guidance_settings(sub):
    guidance_options = sub.add_parser("guidance-settings", help="guidance settings: arrival time shown, voice guidance")
    guidance_options.add_argument("--eta", choices=("on", "off"))
    guidance_options.add_argument("--voice", choices=("on", "off"))
    guidance_options.set_defaults(run=lambda client, options: guidance_settings(
        client, options.eta, options.voice))


def add_off_route(sub):
    leave = sub.add_parser("off-route", help="guidance, the vehicle off the route and on a "
                           "route again (NotifyActiveRouteChange)")
    add_place(leave, "--to", [48.2, 11.65])
    leave.add_argument("--requests", metavar="FILE",
                       help="the stand-in positioning's request file (default QZ_POS_REQUESTS)")
    leave.set_defaults(run=lambda client, options: off_route(
        client, options.to, request_file(client, options, "QZ_POS_REQUESTS")))


def add_carplay(sub):
    play = sub.add_parser("carplay", help="the head unit's StopNavi and guidance's Carplay")
    add_place(play, "--to", [48.2, 11.65])
    play.add_argument("--requests", metavar="FILE",
                      help="the stand-in middleware's request file (default QZ_MIDDLEWARE_REQUESTS)")
    play.set_defaults(run=lambda client, options: carplay(
        client, options.to, request_file(client, options, "QZ_MIDDLEWARE_REQUESTS")))
