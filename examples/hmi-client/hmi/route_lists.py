"""The lists of a guided route: the maneuver list (Guidance), the route list (Routing) and the
highway list (RouteInfosExtension).

    hmi_client.py --port 22529 route-list [--via 48.45 10.07] [--to 48.52 10.07]
                                          [--avoid INDEX [--stop]]
                                            guidance with its route list (each entry's icon
                                            too: a service area's, a motorway junction's or a
                                            border crossing's; roads, stops and the destination
                                            have none, INVALID), paged and followed to
                                            the destination; --avoid avoids the entry of that
                                            indexInRouteList (the route round it is longer) and
                                            cancels the avoidance instead of driving on; --stop
                                            stops guidance instead, which ends the avoidance
                                            with the route: the tour calculated again is as long
                                            as before
    hmi_client.py --port 22529 drive [--via 48.45 10.07] [--to 48.52 10.07] [--page-size 2]
                                     [--points METRES ...]
                                            guidance with the maneuver list: the whole list,
                                            its pages, each entry as the car passes it; with
                                            --points the travel time to each point (metres
                                            before the destination) while it is ahead
    hmi_client.py --port 22529 highway-list [--to 48.262 10.85] [--page-size 2]
                                            guidance to the destination (by default along the
                                            motorway to Augsburg) with the highway list: the
                                            route's first motorway entry and last exit, the
                                            facilities ahead once the car is on the motorway
                                            (about half a minute into the default drive, and
                                            the line "highway list filled" says when; with the
                                            turn icon of each, the maneuver's there, and the
                                            BL's list holds no maneuvers: INVALID; a toll and
                                            a congestion where the BL gives one), their pages,
                                            each as the car passes it

Given no place (--via, --to), each of them follows the drive that runs when it starts (another
terminal's) instead of guiding a tour of its own, and leaves it running at the end of --follow;
a drive another client replaces under it ends it, saying so.
"""

import asyncio
import time

from .session import COMPONENT
from .interfaces import GUIDANCE, ROUTE_INFOS, ROUTING
from .guidance import follow_deadline, followed, start_guided_tour, stop_followed, while_guided
from .routing import calculate_tour, destination_metres, highway_pair_text
from .arguments import MOTORWAY_TO, NEAR_TO, NEAR_VIA, add_tour, tour_of


def newest_total(client, name, field, known):
    """The size of a list (its totalNumberOfElements) as its newest value received says; known
    while none says one."""
    newest = client.newest(name)
    total = newest.get("args", {}).get(field, {}).get("totalNumberOfElements") if newest else None
    return known if total in (None, 0xFFFF) else total


def maneuver_entry_text(info):
    """One maneuver-list entry: what it is, and how far and long from the vehicle."""
    data = info.get("ManeuverData", {})
    symbol = data.get("GuidanceManeuver", {}).get("ManeuverSymbol") if isinstance(data, dict) else None
    time = info.get("ManeuverTraveTime", {})
    return "%s %s%s in %d m (%d s)" % (
        info.get("ElementType"), info.get("Name") or "-", " " + symbol if symbol else "",
        time.get("DistanceToEnd", 0) // 100, time.get("DistanceToEndTime", 0))


def point_times_text(times):
    """The travel times to the points asked for: where each is, how far and long from the car."""
    return ", ".join("%d m in %d m (%d s)" % (t.get("Distance", 0), t.get("DistanceToEnd", 0),
                                              t.get("DistanceToEndTime", 0)) for t in times)


async def drive(client, via, destination, page_size, points=None, own=True):
    """Guidance with the maneuver list: the whole list ahead, its pages, and the entries going
    as the car passes them; with points (metres before the destination) also the travel time
    to each point ahead, until the car has passed it."""
    await start_guided_tour(client, via, destination, [
        GUIDANCE + "." + signal for signal in ("GuidanceManeuverList", "DistanceTraveTimeList")],
        own)

    def added(message):
        entries = message.get("args", {}).get("maneuverInfoList", [])
        return entries and all(e.get("ManeuverOpeType") == "MANEUVEROPE_ADD" for e in entries)

    async def window(start, count):
        # The BL drops the lists of earlier windows once the request is answered: a list pushed
        # before the answer (an earlier window, the road book growing) is not this window's.
        await client.request(COMPONENT, GUIDANCE + ".RequestGuidanceManeuverList",
                             {"distance": start, "count": count})
        client.drop(GUIDANCE + ".GuidanceManeuverList")
        return (await client.signal(GUIDANCE + ".GuidanceManeuverList", added))["args"]

    # The whole list ahead, nearest to the destination first, then page by page from an
    # entry's own road-book distance.
    # The route's waypoints are listed at once, its maneuvers once the engine has sent the road
    # book's maneuvers: ask until the whole list is there.
    for attempt in range(40):
        whole = await window(0, 100)
        listed = whole["maneuverInfoList"]
        if len(listed) == whole["maxCount"] and any(
                e.get("ElementType") == "MANEUVER" for e in listed):
            break
        await asyncio.sleep(0.25)
    entries = whole["maneuverInfoList"]
    print("maneuver list: %d of %d" % (len(entries), whole["maxCount"]), flush=True)
    for info in entries:
        print("  " + maneuver_entry_text(info), flush=True)
    for first in range(0, len(entries), page_size):
        start = entries[first]["ManeuverTraveTime"]["Distance"]
        page = await window(start, page_size)
        print("page from %d: %s" % (first, ", ".join(
            e.get("Name") or "-" for e in page["maneuverInfoList"])), flush=True)

    # Watch the list as the car drives: every passed entry is deleted from it.
    shown = {}
    for info in (await window(0, 100))["maneuverInfoList"]:
        shown[(info["Distance"], info.get("Name"))] = info
    if points:
        # The times come as the car moves, the points it passed left out.
        client.drop(GUIDANCE + ".DistanceTraveTimeList")
        await client.request(COMPONENT, GUIDANCE + ".RequestDistanceTraveTimeList",
                             {"Distancelist": points})
    seen = {"points ahead": None, "last": None}

    def follow(name, args):
        if name.endswith("DistanceTraveTimeList"):
            times = args.get("maneuverTraveTimeList", [])
            # A line for the first times and whenever a point drops out.
            if times and len(times) != seen["points ahead"]:
                seen["points ahead"] = len(times)
                print("point times: " + point_times_text(times), flush=True)
            return
        seen["last"] = args
        for info in args.get("maneuverInfoList", []):
            key = (info["Distance"], info.get("Name"))
            if info.get("ManeuverOpeType") == "MANEUVEROPE_DELETE" and key in shown:
                del shown[key]
                print("passed: %s (%d left)" % (info.get("Name") or info.get("ElementType"),
                                                len(shown)), flush=True)
            elif info.get("ManeuverOpeType") == "MANEUVEROPE_ADD":
                shown[key] = info
    if not await while_guided(client, (GUIDANCE + ".GuidanceManeuverList",
                                       GUIDANCE + ".DistanceTraveTimeList"), follow):
        return
    last = seen["last"]
    if last is None or last.get("maneuverInfoList"):
        last = (await client.signal(GUIDANCE + ".GuidanceManeuverList",
                                    lambda m: not m.get("args", {}).get("maneuverInfoList")))["args"]
    print("maneuver list: empty", flush=True)


def route_list_entry_text(info):
    """One route-list entry: what it is, when the car reaches it, how far its end is, how long.
    The BL gives the travel time from the car to the entry's start (0 for the road the car is
    on) and the distance from the car to the entry's end, where the road is left."""
    return "%s %s starts in %d s, ends in %d m, %d m long" % (
        info.get("elementType"), info.get("roadInfo") or "-",
        info.get("timeToStartOfElementSecond", 0), info.get("distanceToStartOfElementAsValue", 0),
        info.get("lengthOfElementAsValue", 0))


async def route_list(client, via, destination, page_size, avoid=None, stop=False, own=True):
    """Guidance with the route list: the whole list, its pages, and the list shrinking as the
    car passes its entries. With avoid, the entry of that indexInRouteList is avoided instead
    of watching the drive: the route is recalculated round it (longer), the list is to be asked
    for again, and the cancel brings the route back."""
    # Avoiding an entry recalculates the route: only a tour of the command's own.
    await start_guided_tour(client, via, destination,
                            [ROUTING + ".DistanceETAChanged", ROUTING + ".RouteListInfos"],
                            own or avoid is not None)
    await client.request(COMPONENT, ROUTING + ".StartRouteListInfo",
                         {"indexAlternative": 0, "routeListConfiguration": "DEFAULT"})
    await client.request(COMPONENT, ROUTING + ".IsSendRouteInfo", {"isSend": True})

    def infos(message):
        return message.get("args", {}).get("routeListInfos", {})

    async def window(start, count):
        # The list answering this request: the entries from start (the first entry of the
        # complete list is an empty one, so entry k has indexInRouteList k - 1).
        await client.request(COMPONENT, ROUTING + ".RequestRouteList",
                             {"indexAlternative": 0, "startIndex": start, "numOfElements": count})

        def answers(message):
            listed = infos(message).get("routeListElementInfos", [])
            total = infos(message).get("totalNumberOfElements", 0)
            if total in (0, 0xFFFF):
                return False
            if start >= total:
                # The car passed entries since the window was chosen: none from there.
                return start > 0 and not listed
            wanted = total - start if count == 0 else min(count, total - start)
            return len(listed) == wanted and (start == 0 or
                                              listed[0].get("indexInRouteList") == start - 1)
        return infos(await client.signal(ROUTING + ".RouteListInfos", answers))

    # The list comes once the road book and its travel times are in: ask for its first entry
    # until it has more, then for the whole list by its size (the BL pushes the window asked
    # for last at every refresh: one larger than the list is cut, with a warning, each time).
    for attempt in range(40):
        first = await window(0, 1)
        if first["totalNumberOfElements"] > 1:
            break
        await asyncio.sleep(0.25)
    whole = await window(0, first["totalNumberOfElements"])
    entries = whole["routeListElementInfos"][1:]
    print("route list: %d entries" % len(entries), flush=True)
    for info in entries:
        print("  " + route_list_entry_text(info), flush=True)
    # The icon each entry shows: a facility's (service area, junction, border crossing).
    print("turn icons: %s" % ", ".join(str(e.get("turnListIconType")) for e in entries), flush=True)
    for first in range(0, len(entries), page_size):
        # Pages of the list as it is now: entries the car passed meanwhile left its front.
        left = newest_total(client, ROUTING + ".RouteListInfos", "routeListInfos", len(entries) + 1) - 1
        if first >= left:
            print("page from %d: none (the car passed entries meanwhile: %d left)" % (first, left),
                  flush=True)
            break
        page = await window(first + 1, min(page_size, left - first))
        print("page from %d: %s" % (first, ", ".join(
            e.get("roadInfo") or "-" for e in page["routeListElementInfos"]) or "none"),
            flush=True)

    if avoid is not None:
        await avoid_route_list_element(client, avoid, entries, (via, destination) if stop else None)
        await client.request(COMPONENT, ROUTING + ".StopRouteListInfo", {"indexAlternative": 0})
        print("route list stopped", flush=True)
        return

    # Watch the list as the car drives: passed entries leave its front, so its size tells how
    # many are left, and the window of the list's first two entries (the empty one and the
    # next) stays within it to the end.
    await window(0, 2)
    shown = [e.get("roadInfo") for e in entries]

    def follow(name, args):
        listed = args.get("routeListInfos", {}).get("routeListElementInfos", [])[1:]
        total = args.get("routeListInfos", {}).get("totalNumberOfElements")
        if total in (0, 0xFFFF) or not listed:
            return
        while len(shown) > total - 1:
            print("passed: %s (%d left, next %s)" % (
                shown.pop(0), len(shown), route_list_entry_text(listed[0])), flush=True)
    await while_guided(client, (ROUTING + ".RouteListInfos",), follow)
    await client.request(COMPONENT, ROUTING + ".StopRouteListInfo", {"indexAlternative": 0})
    print("route list stopped", flush=True)


# When the highway list fills, for the user who stopped the drive before.
LIST_COMES = ("the list holds the facilities ahead once the car is on the motorway, on the drive "
              "to Augsburg about half a minute after the start at the shipped demo speed: a "
              "longer --follow shows them")


def highway_list_entry_text(info):
    """One highway-list entry: what and which facility it is, how far and long from the car."""
    return "%s %s in %d m (%d s)" % (
        info.get("elementType"), info.get("nameOfElement") or "-",
        info.get("remainingDistanceMeter", 0), info.get("remainingSecondTime", 0))


async def highway_list(client, destination, page_size, own=True):
    """Guidance with the highway list: the route's first motorway entry and last exit, then,
    once the car is on the motorway, the facilities ahead up to where it leaves it, their
    pages, each as the car passes it; stopped at the end."""
    pair_name = ROUTE_INFOS + ".HighwayDefaultEntryExitElementInfo"
    await start_guided_tour(client, None, destination, [ROUTE_INFOS + ".HighwayListInfos", pair_name],
                            own)
    await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayListInfo")
    # Where the route enters the motorway and leaves it, as the entry/exit input defaults to.
    await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayEntryExit")

    def both_ends(message):
        pair = message["args"]["highwayDefaultEntryExitElementInfo"]
        return bool(pair["nameOfEntryElement"] and pair["nameOfExitElement"])
    ends = await client.signal(pair_name, both_ends)

    def infos(message):
        return message.get("args", {}).get("highwayListInfos", {})

    async def window(start, count, deadline=False):
        # The list answering this request: its window starts at start. With a deadline (None:
        # none), a drive's wait for it, None once the deadline has come.
        await client.request(COMPONENT, ROUTE_INFOS + ".RequestHighwayList",
                             {"startIndex": start, "numOfElements": count})

        def answers(message):
            listed = infos(message).get("highwayListElements", [])
            total = infos(message).get("totalNumberOfElements", 0)
            if infos(message).get("activeElementIndex") != start:
                return False
            if start > 0 and total <= start:
                # The car passed facilities since the window was chosen: none from there.
                return not listed
            return total > start and len(listed) == min(count, total - start)
        name = ROUTE_INFOS + ".HighwayListInfos"
        if deadline is False:
            return infos(await client.signal(name, answers))
        message = await followed(client, deadline, lambda: client.signal(name, answers), 3600.0)
        return None if message is None else infos(message)

    # The list fills once the BL has the motorway's facilities; till then it comes empty. An
    # empty window (0, 0) tells the list's size at every refresh and asks for no entry the list
    # may not have: the BL pushes the window asked for last, and warns of one beyond the list.
    # --follow counts from the command's start, this wait included.
    deadline = follow_deadline(client)
    size = await window(0, 0, deadline)
    filled = None if size is None else await window(0, size["totalNumberOfElements"])
    if filled is None:
        print("highway list: the car not on the motorway yet (%s)" % LIST_COMES, flush=True)
        if await stop_followed(client):
            await client.signal(GUIDANCE + ".GuidanceActive",
                                lambda m: m.get("args", {}).get("isGuidanceActive") is False)
            print("guidance active: false", flush=True)
        await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayEntryExit")
        await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayListInfo")
        print("highway list stopped", flush=True)
        return
    entries = filled["highwayListElements"]
    # By now the road book's scan of the route has long named them.
    newer = client.latest(pair_name)
    if newer is not None and both_ends(newer):
        ends = newer
    print("first entry and last exit: %s" % highway_pair_text(ends), flush=True)
    print("highway list filled %.0f s after the command's start" % (time.monotonic() - client.started),
          flush=True)
    print("highway list: %d entries" % len(entries), flush=True)
    for info in entries:
        print("  " + highway_list_entry_text(info), flush=True)
    # Each facility's turn icon, and a toll and a congestion only where the BL gives them.
    for info in entries:
        parts = []
        if info.get("tollOfElement"):
            parts.append("toll %s" % info["tollOfElement"])
        if info.get("congestionDegree"):
            parts.append("congestion %d %%" % info["congestionDegree"])
        parts.append("turn %s" % info.get("turnIconType"))
        print("  %s: %s" % (info.get("nameOfElement") or "-", ", ".join(parts)), flush=True)
    for first in range(0, len(entries), page_size):
        left = newest_total(client, ROUTE_INFOS + ".HighwayListInfos", "highwayListInfos",
                            len(entries))
        if first >= left:
            print("page from %d: none (the car passed facilities meanwhile: %d left)"
                  % (first, left), flush=True)
            break
        page = await window(first, min(page_size, left - first))
        print("page from %d: %s" % (first, ", ".join(
            e.get("nameOfElement") or "-" for e in page["highwayListElements"]) or "none"),
            flush=True)

    # Watch the list as the car drives: passed facilities leave its front, so the list's size
    # tells how many are left (a page's window has the same size: it passes nothing).
    client.drop(ROUTE_INFOS + ".HighwayListInfos")
    await window(0, 0)
    shown = [e.get("nameOfElement") for e in entries]
    seen = {"last": shown}

    def follow(name, args):
        total = args.get("highwayListInfos", {}).get("totalNumberOfElements", 0)
        seen["last"] = shown[len(shown) - total:] if total else []
        while len(shown) > total:
            print("passed: %s (%d left)" % (shown.pop(0), len(shown)), flush=True)
    await while_guided(client, (ROUTE_INFOS + ".HighwayListInfos",), follow, deadline)
    await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayEntryExit")
    await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayListInfo")
    # Emptied by the stop, or already by the end of guidance (a list that stays empty comes
    # no more).
    last = client.latest(ROUTE_INFOS + ".HighwayListInfos")
    if last is not None and not infos(last).get("highwayListElements"):
        stopped = infos(last)
    elif last is None and not seen["last"]:
        stopped = {}
    else:
        stopped = infos(await client.signal(
            ROUTE_INFOS + ".HighwayListInfos",
            lambda m: not infos(m).get("highwayListElements")))
    print("highway list stopped: %d entries" % len(stopped.get("highwayListElements", [])),
          flush=True)


async def avoid_route_list_element(client, index, entries, end_with=None):
    """AvoidRouteListElements for one entry of the list: the list asks to be requested again
    once the route round the entry is calculated, and the route is longer; then the cancel,
    after which the route is as long as before. With end_with (the tour's via and destination)
    guidance is stopped instead of the cancel, which ends the route and its avoidance: the tour
    calculated again is as long as before."""
    def reload(message):
        return message.get("args", {}).get("routeListInfos", {}).get("totalNumberOfElements") == 0xFFFF

    # The tour's length once its overview is in (a record pushed before it has none).
    length = destination_metres(await client.signal(ROUTING + ".DistanceETAChanged",
                                                    lambda m: destination_metres(m) > 0))
    name = next((e.get("roadInfo") for e in entries if e.get("indexInRouteList") == index), "-")
    client.drop(ROUTING + ".RouteListInfos")
    client.drop(ROUTING + ".DistanceETAChanged")
    await client.request(COMPONENT, ROUTING + ".AvoidRouteListElements",
                         {"indexAlternative": 0, "startIndex": index, "endIndex": index})
    await client.signal(ROUTING + ".RouteListInfos", reload)
    longer = await client.signal(ROUTING + ".DistanceETAChanged",
                                 lambda m: destination_metres(m) > length)
    print("avoided %s: route %d m -> %d m, list to be requested again" % (
        name, length, destination_metres(longer)), flush=True)
    if end_with is not None:
        client.drop(GUIDANCE + ".GuidanceActive")
        await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
        await client.signal(GUIDANCE + ".GuidanceActive",
                            lambda m: m.get("args", {}).get("isGuidanceActive") is False)
        client.drop(ROUTING + ".DistanceETAChanged")
        await calculate_tour(client, *end_with)
        again = await client.signal(ROUTING + ".DistanceETAChanged",
                                    lambda m: destination_metres(m) > 0)
        print("guidance stopped, the tour again: route %d m" % destination_metres(again),
              flush=True)
        return
    client.drop(ROUTING + ".RouteListInfos")
    await client.request(COMPONENT, ROUTING + ".CancelAvoidRouteListElements")
    await client.signal(ROUTING + ".RouteListInfos", reload)
    await client.signal(ROUTING + ".DistanceETAChanged", lambda m: destination_metres(m) == length)
    print("avoidance cancelled: route %d m" % length, flush=True)


def add_drive(sub):
    driving = sub.add_parser("drive", help="guidance with its maneuver list, paged and followed")
    add_tour(driving, NEAR_TO, NEAR_VIA)
    driving.add_argument("--page-size", type=int, default=2)
    driving.add_argument("--points", type=int, nargs="+", metavar="METRES",
                         help="points given by their distance to the destination")
    driving.set_defaults(run=lambda client, options: drive(
        client, *tour_of(options)[:2], options.page_size, options.points,
        own=tour_of(options)[2]))


def add_route_list(sub):
    listing = sub.add_parser("route-list", help="guidance with its route list, paged and followed")
    add_tour(listing, NEAR_TO, NEAR_VIA)
    listing.add_argument("--page-size", type=int, default=2)
    listing.add_argument("--avoid", type=int, metavar="INDEX",
                         help="avoid the entry of that indexInRouteList, then cancel it")
    listing.add_argument("--stop", action="store_true",
                         help="with --avoid: stop guidance instead of the cancel, then calculate "
                              "the tour again")
    listing.set_defaults(run=lambda client, options: route_list(
        client, *tour_of(options)[:2], options.page_size, options.avoid, options.stop,
        own=tour_of(options)[2]))


def add_highway_list(sub):
    motorway = sub.add_parser("highway-list", help="guidance with its highway list along the "
                              "motorway, paged and followed")
    add_tour(motorway, MOTORWAY_TO)
    motorway.add_argument("--page-size", type=int, default=2)
    motorway.set_defaults(run=lambda client, options: highway_list(
        client, tour_of(options)[1], options.page_size, own=tour_of(options)[2]))
