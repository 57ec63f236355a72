"""Routing: tours calculated and guided, route settings, avoid areas, sets of routes, tolls,
the jam-ahead detour, and the motorway entries and exits (RouteInfosExtension).

    hmi_client.py --port 22529 route [--to 48.2 11.65] [--unreachable] [--cancel]
                                            a route to the coordinates: the calculation status up
                                            to COMPLETED, the waypoint list and the distance and
                                            arrival time; --unreachable also calculates one to a
                                            place without roads (fails with its code); --cancel
                                            starts a long one and cancels it (it goes on: only
                                            the first route of a set by criterion is cancelled),
                                            then cancels such a set to the same place
    hmi_client.py --port 22529 route --alternatives
                                            after the route, a set of routes for its waypoints
                                            as the main view's route overview asks for it (Map
                                            ShowRouteOverview, of the kind the more-routes option
                                            says: one per criterion, or the engine's
                                            alternatives), with its status up to COMPLETED and
                                            the number of routes listed; then the unused routes
                                            are removed
    hmi_client.py --port 22529 route --alternatives --select 2
                                            the same, with route 2 of the set highlighted in the
                                            main view and chosen (Map HighlightRoute,
                                            SelectHighlightedRoute): its distance, then guidance
                                            on it
    hmi_client.py --port 22529 route --toll | --toll-list
                                            --toll: the route's toll fee in its arrival
                                            information and its arrival item with the toll, then
                                            guidance and the toll to the destination; --toll-list:
                                            a set of routes and each route's arrival item once
                                            every one has its toll
    hmi_client.py --port 22529 route --jam-ahead 500
                                            guides the route, asks for the jam-ahead list and
                                            picks the detour length of 500 m: the road ahead is
                                            blocked and the route seen longer, ACTIVE; then the
                                            detour is cancelled and the route back as it was
    hmi_client.py --port 22529 route --via 48.45 10.07 --to 48.52 10.07 --watch [LISTS]
                                            a tour through the via stop, guided on the stand-in's
                                            drive: each DistanceETAChanged (a record per waypoint
                                            ahead, the destination last) and the via stop's
                                            WaypointInfo (RequestWaypointInfo 0), distance and
                                            time shrinking, until the via stop is passed (this
                                            one, 10 km from the stand-in's vehicle in Ulm, after
                                            about a minute at the shipped demo speed; one as far
                                            as Munich after some ten minutes); then guidance
                                            stops
    hmi_client.py --port 22529 route --delete-learned
                                            first the engine forgets the routes and
                                            destinations it learnt (DeleteLearnedRoutes)
    hmi_client.py --port 22529 route --settings-only [--criterion SHORT] [--toll-roads OFF]
                  [--hov-passengers 3] [--more-routes ALTERNATIVE]
                                            the route settings (criterion, toll roads, HOV
                                            passengers, more routes); each option changes one
                                            and applies the change (Lifecycle ApplySettings)
                                            before any route;
                                            --settings-only calculates none
    hmi_client.py --port 22529 route --avoid-area NAME 48.2 11.65 1000 [--settings-only]
                                            adds an avoid area (centre and edge in metres) and
                                            lists the stored ones with their ids; a route into
                                            one reports BLOCKING_AREAS as unfulfilled
    hmi_client.py --port 22529 highway [--select-entry N] [--select-exit N] [--page-size 20]
                                            the motorway entries and exits along the calculated
                                            route (RouteInfosExtension), in route order, with the
                                            first entry and the last exit as the default pair;
                                            the options choose another entry or exit (an entry
                                            behind the chosen exit is refused); it needs a
                                            calculated route, which a guided drive lets go of
                                            when it ends
"""

import asyncio
import json
import time

from .session import COMPONENT, Failure, Needs
from .interfaces import GUIDANCE, LIFECYCLE, MAP, ROUTE_INFOS, ROUTING
from .arguments import add_place, add_switches


async def calculate_tour(client, via, destination):
    """A tour through the stop (if any) to the destination, calculated to COMPLETED; the caller
    has signed in to RouteCalculationStatus."""
    stops = [tour_stop("waypoint", via[0], via[1])] if via else []
    stops.append(tour_stop("destination", destination[0], destination[1]))
    await client.request(COMPONENT, ROUTING + ".StartTourCalculation", {"tour": stops})
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
    if calculation_status(final) != "COMPLETED":
        raise Failure("the route was not calculated: %s" % calculation_status(final))


async def start_guidance(client):
    """Guidance on the adopted route, once the BL says it is active. A drive that ran already
    (another client's) ends with it: said so."""
    running = await client.guidance_active()
    await client.request(COMPONENT, GUIDANCE + ".StartGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is True)
    print("guidance active: true", flush=True)
    if running:
        print("guidance was active already: this command's route replaced the drive that ran "
              "(another client's, or one a command left running)", flush=True)


# An InfoTypes Image that holds no picture.
NO_IMAGE = {"size": 0, "imageDataBlob": [], "imageDataPtr": 0, "imageFilePath": "",
            "type": "UNDEFINED", "transfer": "BLOB", "id": 0, "idValid": False}


def external_location(name, latitude, longitude, address=None):
    """An ExternalLocation: a named coordinate, with its address as contact details if given."""
    return {"name": name, "coordinate": {"latitude": latitude, "longitude": longitude},
            "locationDetails": {"phoneNumber": "", "address": address or "", "icon": NO_IMAGE},
            "locationDetailsValid": address is not None}


def tour_stop(name, latitude, longitude):
    """One TourElement: a named coordinate, no contact details, the criterion of the settings."""
    return {"location": external_location(name, latitude, longitude),
            "routeCriterion": "FAST", "routeCriterionValid": False}


def calculation_status(message):
    return message.get("args", {}).get("routeCalculationStatus")


def calculation_info(message):
    return message.get("args", {}).get("routeCalculationInfo", {}).get("status")


async def calculation_outcome(client):
    """The RouteCalculationInfo of the calculation whose final status was just taken. The BL
    pushes it before that status, so it is the newest one received; older ones (the NOT_STARTED
    of a route let go of when guidance ended) go."""
    info = client.latest(ROUTING + ".RouteCalculationInfo")
    return info if info is not None else await client.signal(ROUTING + ".RouteCalculationInfo")


async def calculate(client, name, latitude, longitude, via=None):
    """Starts a tour to one place (through the via stop, if any) and follows its status to the
    end; the final status and the calculation information that came with it."""
    stops = [tour_stop("via stop", via[0], via[1])] if via else []
    stops.append(tour_stop(name, latitude, longitude))
    await client.request(COMPONENT, ROUTING + ".StartTourCalculation", {"tour": stops})
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    print("RouteCalculationStatus: IN_PROGRESS", flush=True)
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) != "IN_PROGRESS")
    print("RouteCalculationStatus:", calculation_status(final), flush=True)
    info = await calculation_outcome(client)
    return calculation_status(final), calculation_info(info)


def route_settings_text(criterion, options):
    return "route settings: criterion %s, toll roads %s, HOV passengers %s, more routes %s" % (
        criterion.get("routeCriterion"), options.get("optionTollRoads"),
        options.get("numPassengersHOVLanes"), options.get("moreRoutesType"))


async def route_settings(client, criterion, toll_roads, hov_passengers, more_routes=None):
    """Prints the route settings; changes and applies the ones given; prints them again."""
    for signal in ("RouteCriteriaSettings", "RouteOptionsSettings"):
        await client.register(COMPONENT, ROUTING + "." + signal, True)
    current_criterion = (await client.signal(ROUTING + ".RouteCriteriaSettings"))["args"][
        "routeCriteriaSettings"]
    current_options = (await client.signal(ROUTING + ".RouteOptionsSettings"))["args"][
        "routeOptionsSettings"]
    print(route_settings_text(current_criterion, current_options), flush=True)
    client.route_options = dict(current_options)
    if criterion is None and toll_roads is None and hov_passengers is None and more_routes is None:
        return
    if criterion is not None:
        current_criterion = {"routeCriterion": criterion}
        await client.request(COMPONENT, ROUTING + ".UpdateRouteCriteriaSettings",
                             {"routeCriteriaSettings": current_criterion})
    if toll_roads is not None or hov_passengers is not None or more_routes is not None:
        if more_routes is not None:
            current_options["moreRoutesType"] = more_routes
        if toll_roads is not None:
            current_options["optionTollRoads"] = toll_roads
        if hov_passengers is not None:
            current_options["numPassengersHOVLanes"] = hov_passengers
        await client.request(COMPONENT, ROUTING + ".UpdateRouteOptionSettings",
                             {"routeOptionsSettings": current_options})
    await client.request(COMPONENT, LIFECYCLE + ".ApplySettings")
    wanted = dict(current_options)
    applied_options = await client.signal(
        ROUTING + ".RouteOptionsSettings",
        lambda m: m.get("args", {}).get("routeOptionsSettings") == wanted)
    applied_criterion = await client.signal(
        ROUTING + ".RouteCriteriaSettings",
        lambda m: m.get("args", {}).get("routeCriteriaSettings") == current_criterion)
    client.route_options = applied_options["args"]["routeOptionsSettings"]
    print("applied " + route_settings_text(applied_criterion["args"]["routeCriteriaSettings"],
                                           applied_options["args"]["routeOptionsSettings"]),
          flush=True)


async def avoid_areas(client, area):
    """Adds the area (name, latitude, longitude, edge) when given; lists the stored ones."""
    await client.register(COMPONENT, ROUTING + ".AvoidAreaInfos", True)
    current = (await client.signal(ROUTING + ".AvoidAreaInfos"))["args"]["avoidAreaInfos"]
    if area is not None:
        name, latitude, longitude, edge = area
        same = [a for a in current if a.get("avoidAreaName") == name]
    if area is not None and same:
        # A name names one area: the same area again is the one stored, another is refused.
        where = same[0]["centerGeoCoordinate"]
        if abs(where["latitude"] - float(latitude)) > 1e-5 or \
                abs(where["longitude"] - float(longitude)) > 1e-5 or \
                same[0]["avoidAreaEdgeLength"] != int(edge):
            raise Failure("an avoid area named %r is stored already (id %d, %.5f %.5f %d m): "
                          "another name, or map-avoid --delete %s first"
                          % (name, same[0]["id"], where["latitude"], where["longitude"],
                             same[0]["avoidAreaEdgeLength"], name))
        print("avoid area %r stored already (id %d)" % (name, same[0]["id"]), flush=True)
    elif area is not None:
        await client.request(COMPONENT, ROUTING + ".AddAvoidAreaA", {
            "avoidAreaName": name,
            "centerGeoCoordinate": {"latitude": float(latitude), "longitude": float(longitude)},
            "avoidAreaSize": "MEDIUM", "avoidAreaMapScale": 0, "edgeLength": int(edge),
            "avoidAreaOptions": "NONE"})
        # Listed once the engine has blocked it.
        current = (await client.signal(
            ROUTING + ".AvoidAreaInfos",
            lambda m: any(a.get("avoidAreaName") == name
                          for a in m.get("args", {}).get("avoidAreaInfos", []))))["args"][
            "avoidAreaInfos"]
    for stored in current:
        where = stored["centerGeoCoordinate"]
        print("avoid area %d: %s %.5f %.5f %d m" % (stored["id"], stored["avoidAreaName"],
                                                   where["latitude"], where["longitude"],
                                                   stored["avoidAreaEdgeLength"]), flush=True)
    return current


async def choose_route(client, index):
    """The route of the set at index highlighted in the main view (Map HighlightRoute) and
    adopted (Map SelectHighlightedRoute); prints its distance to the destination."""
    await client.register(COMPONENT, ROUTING + ".DistanceETAChanged", False)
    client.drop(ROUTING + ".DistanceETAChanged")
    await client.request(COMPONENT, MAP + ".HighlightRoute",
                         {"mapViewId": "PRIMARY", "routeIndex": index})
    await client.request(COMPONENT, MAP + ".SelectHighlightedRoute", {"mapViewId": "PRIMARY"})
    # Pushed as the route is adopted, before the answer; without the route's overview yet its
    # distance follows.
    eta = client.latest(ROUTING + ".DistanceETAChanged")
    if eta is None or destination_metres(eta) <= 0:
        eta = await client.signal(ROUTING + ".DistanceETAChanged",
                                  lambda m: destination_metres(m) > 0)
    metres = destination_metres(eta)
    print("route %d of the set chosen: %d m" % (index, metres), flush=True)
    return metres


async def more_routes_type(client):
    """The more-routes option the route settings hold now (MULTIPLE or ALTERNATIVE)."""
    name = ROUTING + ".RouteOptionsSettings"
    if (COMPONENT, name) not in client.registered:
        await client.register(COMPONENT, name, True)
        client.route_options = (await client.signal(name))["args"]["routeOptionsSettings"]
    latest = client.latest(name)
    if latest is not None:
        client.route_options = latest["args"]["routeOptionsSettings"]
    return getattr(client, "route_options", {}).get("moreRoutesType", "MULTIPLE")


async def ask_for_more_routes(client):
    """A set of routes for the calculated route's waypoints, asked for as the main view's route
    overview with its alternatives does (Routing CalculateMoreRoutes is not served)."""
    await client.request(COMPONENT, MAP + ".ShowRouteOverview", {
        "mapViewId": "PRIMARY", "showAlternatives": "ALL",
        "moreRouteTypesValue": await more_routes_type(client), "destinationPreference": "CURRENT"})


async def more_routes(client, select=None):
    """A set of routes for the calculated route's waypoints (with select, the route at that
    index of the set chosen), then the unused ones removed."""
    await ask_for_more_routes(client)
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) != "IN_PROGRESS")
    info = (await calculation_outcome(client))["args"]["routeCalculationInfo"]
    listed = len(info.get("routeCalculationInfoAlternatives", []))
    print("more routes: %s %s, %d routes listed" % (calculation_status(final), info.get("status"),
                                                    listed), flush=True)
    if calculation_status(final) != "COMPLETED" or listed < 2:
        raise Failure("no set of routes was calculated")
    if select is not None:
        if select >= listed:
            raise Failure("the set has no route %d" % select)
        await choose_route(client, select)
    await client.request(COMPONENT, ROUTING + ".RemoveUnusedRoutes")


async def recalculate_route(client, operation="ReRouteCalculate", label="recalculation"):
    """Guidance on the route just calculated, then ReRouteCalculate (guidance ends and the
    route's waypoints are calculated again) or ReverseRoute (guidance ends and a route back to
    where the route was calculated is calculated), the status followed up to its end."""
    await client.guidance_active()
    await start_guidance(client)
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "WaypointInfos"):
        client.drop(ROUTING + "." + signal)
    await client.request(COMPONENT, ROUTING + "." + operation)
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    print("%s: IN_PROGRESS" % label, flush=True)
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
    # Guidance ending lets go of the route (NOT_STARTED) before the new one is calculated.
    info = await calculation_outcome(client)
    # Guidance ending empties the list before the new route's waypoints come.
    waypoints = await client.signal(ROUTING + ".WaypointInfos",
                                    lambda m: m["args"]["waypointInfos"]["waypointInfos"])
    stops = waypoints["args"]["waypointInfos"]["waypointInfos"]
    print("%s: %s %s, %d waypoints" % (label, calculation_status(final),
                                       calculation_info(info), len(stops)), flush=True)
    if stops:
        where = stops[-1]["coordinate"]
        print("%s destination: %.5f %.5f" % (label, where["latitude"], where["longitude"]),
              flush=True)
    if calculation_status(final) != "COMPLETED" or calculation_info(info) != "ROUTE_AVAILABLE":
        raise Failure("the %s did not complete" % label)


def jam_ahead_info(message):
    return message.get("args", {}).get("jamAheadListInfo", {})


def destination_metres(message):
    datas = message.get("args", {}).get("wayPointDatas") or [{}]
    return datas[-1].get("distinationToEndMeter", 0)


async def jam_ahead(client, metres, route_metres):
    """Guidance on the route, the jam-ahead list, the detour of that length taken (the road
    ahead blocked, the route recalculated round it: longer than route_metres) and cancelled
    (the route as long as before)."""
    await client.guidance_active()
    await start_guidance(client)
    await client.register(COMPONENT, ROUTING + ".JamAheadListInfo", False)
    client.drop(ROUTING + ".JamAheadListInfo")
    await client.request(COMPONENT, ROUTING + ".RequestJamAheadList")
    listed = jam_ahead_info(await client.signal(
        ROUTING + ".JamAheadListInfo", lambda m: jam_ahead_info(m).get("jamAheadList")))
    entries = listed["jamAheadList"]
    print("jam-ahead list: %s" % ", ".join(
        "%s%s" % (e["distance"], "" if e.get("enabled") else " (beyond the destination)")
        for e in entries), flush=True)
    index = next((i for i, e in enumerate(entries)
                  if e["distanceMeter"] == metres and e.get("enabled")), None)
    if index is None:
        raise Failure("no detour of %d m on the list" % metres)
    client.drop(ROUTING + ".DistanceETAChanged")
    await client.request(COMPONENT, ROUTING + ".SelectJamAheadListEntry", {"index": index})
    active = await client.signal(ROUTING + ".JamAheadListInfo",
                                 lambda m: jam_ahead_info(m).get("jamAheadActivityStatus")
                                 in ("ACTIVE", "NO_DETOUR_POSSIBLE"))
    status = jam_ahead_info(active)["jamAheadActivityStatus"]
    if status != "ACTIVE":
        raise Failure("the detour was not taken: %s" % status)
    detour = await client.signal(ROUTING + ".DistanceETAChanged",
                                 lambda m: destination_metres(m) > route_metres)
    print("jam ahead %d m: %s, route %d m -> %d m" % (metres, status, route_metres,
                                                    destination_metres(detour)), flush=True)
    await client.request(COMPONENT, ROUTING + ".CancelJamAhead")
    await client.signal(ROUTING + ".JamAheadListInfo",
                        lambda m: jam_ahead_info(m).get("jamAheadActivityStatus") == "INACTIVE")
    await client.signal(ROUTING + ".DistanceETAChanged",
                        lambda m: destination_metres(m) == route_metres)
    print("jam ahead cancelled: INACTIVE, route %d m" % route_metres, flush=True)
    await client.request(COMPONENT, ROUTING + ".ReleaseJamAheadList")


def toll_texts(message):
    """The toll texts of an ArrivalInfos signal; None while it names no toll."""
    infos = message.get("args", {}).get("arrivalInfos", {})
    if not infos.get("tollToDestinationValid"):
        return None
    return infos.get("tollToDestination", [])


def tolled_items(message):
    """The items of an ArrivalInfosAlternatives signal once each has its toll, else None."""
    items = message.get("args", {}).get("arrivalInfosAlternatives", {}).get(
        "arrivalInfosAlternatives", [])
    if not items or any(i.get("tollToDestination", {}).get("amount", 0) <= 0 for i in items):
        return None
    return items


def tolled_item_text(item):
    toll = item["tollToDestination"]
    return "%.0f %s, %s" % (toll["amount"], toll["currency"], item.get("distanceToNextDestination"))


async def route_toll(client):
    """The calculated route's toll fee from the arrival information and the route's arrival
    item once its toll has joined it, then, while guidance drives the route, the toll to the
    destination beside the distance left; the caller signed in to ArrivalInfos and
    ArrivalInfosAlternatives before the calculation."""
    fee = await client.signal(GUIDANCE + ".ArrivalInfos", lambda m: toll_texts(m))
    print("toll: %s" % ", ".join(toll_texts(fee)), flush=True)
    item = tolled_items(await client.signal(GUIDANCE + ".ArrivalInfosAlternatives", tolled_items))
    print("arrival with toll: %s" % "; ".join(tolled_item_text(i) for i in item), flush=True)
    await client.guidance_active()
    await start_guidance(client)
    # Only the guided route's arrival from here.
    client.drop(GUIDANCE + ".ArrivalInfos")
    guided = await client.signal(
        GUIDANCE + ".ArrivalInfos",
        lambda m: toll_texts(m) and m["args"]["arrivalInfos"].get("arrivalInfos"))
    left = guided["args"]["arrivalInfos"]["arrivalInfos"][-1]
    print("toll to destination while guided: %s, %s left" % (
        ", ".join(toll_texts(guided)), left.get("distanceToDestination")), flush=True)


async def route_toll_list(client):
    """A set of routes for the calculated route's waypoints and the arrival item of each once
    every route of the set has its toll, then the unused routes removed; the caller signed in
    to ArrivalInfosAlternatives."""
    client.drop(GUIDANCE + ".ArrivalInfosAlternatives")
    await ask_for_more_routes(client)
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
    info = (await client.signal(ROUTING + ".RouteCalculationInfo",
                                lambda m: m["args"]["routeCalculationInfo"].get(
                                    "routeCalculationInfoAlternatives")))
    listed = len(info["args"]["routeCalculationInfo"]["routeCalculationInfoAlternatives"])
    if calculation_status(final) != "COMPLETED" or listed < 2:
        raise Failure("no set of routes was calculated")
    items = tolled_items(await client.signal(
        GUIDANCE + ".ArrivalInfosAlternatives",
        lambda m: tolled_items(m) and len(tolled_items(m)) == listed))
    print("toll list of %d routes: %s" % (listed, "; ".join(tolled_item_text(i) for i in items)),
          flush=True)
    await client.request(COMPONENT, ROUTING + ".RemoveUnusedRoutes")


def clock_text(display_seconds):
    """An arrival as the HMI shows it: the display time's clock (the BL's seconds count the
    display time, its offset included, as UTC would), the seconds after it."""
    return "%s (display time %d)" % (time.strftime("%H:%M", time.gmtime(display_seconds)),
                                     display_seconds)


def waypoint_text(data):
    """One WayPointData record: where, how far (and the BL's display text of it), how long,
    when."""
    where = data.get("coordinate", {})
    return "%.5f %.5f %d m (shown %s) %d s arrival %s" % (
        where.get("latitude", 0.0), where.get("longitude", 0.0), data.get("distinationToEndMeter", 0),
        data.get("distinationToEnd", ""), data.get("arriveTime", 0),
        clock_text(data.get("etaTime", 0)))


async def pushed_record(client, method, args, signal):
    """Asks for a record that comes as the (registered) signal; the request itself ends with a
    result, or as not processed. The signal's value."""
    client.drop(ROUTING + "." + signal)
    token = await client.send_request(COMPONENT, ROUTING + "." + method, args)
    reply = await client.take(lambda m: m.get("type") in ("result", "error")
                              and m.get("token") == token)
    if reply.get("type") != "result" and reply.get("builtinError") != "NotProcessed":
        raise Failure("%s answered %s" % (method, json.dumps(reply)))
    return await client.signal(ROUTING + "." + signal)


async def watch_arrivals(client, limit):
    """Guides the route and follows its waypoints' records as the stand-in drives it: every
    DistanceETAChanged (a record per waypoint ahead, the destination last) and the via stop's
    WaypointInfo, until the via stop is passed, the drive ends, --follow's time is up or limit
    lists came (0: no limit); then guidance stops."""
    # Guidance's module uses this one's: imported here.
    from .guidance import follow_deadline, guidance_went_on, stop_followed, take_followed
    await client.guidance_active()
    await client.register(COMPONENT, ROUTING + ".WaypointInfo", False)
    client.drop(ROUTING + ".DistanceETAChanged")
    await start_guidance(client)
    deadline = follow_deadline(client)
    eta_name, active = ROUTING + ".DistanceETAChanged", GUIDANCE + ".GuidanceActive"

    def watched(m):
        return m.get("type") == "signal" and (
            m.get("signal") == active or
            (m.get("signal") == eta_name and m.get("args", {}).get("wayPointDatas")))
    seen = 0
    with_via = 0
    asked = None
    while not limit or seen < limit:
        eta = await take_followed(client, deadline, watched, "DistanceETAChanged while guided",
                                  wait=3600.0)
        if eta is None:
            await stop_followed(client)
            limit = None
            break
        if eta["signal"] == active:
            if not guidance_went_on(client, eta.get("args", {})):
                print("guidance ended%s" % (" before the via stop was passed" if with_via else ""),
                      flush=True)
                print("guidance active: false", flush=True)
                return
            continue
        records = eta["args"]["wayPointDatas"]
        seen += 1
        print("distance and arrival: %s" % " | ".join(waypoint_text(r) for r in records),
              flush=True)
        if len(records) < 2:
            if with_via:
                print("via stop passed", flush=True)
                break
            continue
        with_via += 1
        # The via stop's own record once and then at every kilometre it comes nearer, not at
        # each of the lists (several a second).
        metres = records[0].get("distinationToEndMeter", 0)
        if asked is not None and asked - metres < 1000:
            continue
        asked = metres
        info = await pushed_record(client, "RequestWaypointInfo", {"index": 0}, "WaypointInfo")
        print("via stop: %s" % waypoint_text(info["args"]["wayPointData"]), flush=True)
    if limit is not None:
        await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def route(client, destination, unreachable, cancel, alternatives=False, recalculate=False,
                toll=False, reverse=False, jam_ahead_metres=None, select=None,
                toll_list=False, via=None, watch=None):
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "RouteCalculationErrorInfo",
                   "WaypointInfos", "DistanceETAChanged", "RouteCalculationSuccess"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await client.register(COMPONENT, GUIDANCE + ".DestinationInfos", False)
    if toll:
        await client.register(COMPONENT, GUIDANCE + ".ArrivalInfos", False)
    if toll or toll_list:
        await client.register(COMPONENT, GUIDANCE + ".ArrivalInfosAlternatives", False)
    status, info = await calculate(client, "destination", destination[0], destination[1], via)
    if status != "COMPLETED" or info != "ROUTE_AVAILABLE":
        raise Failure("the route was not calculated: %s %s" % (status, info))
    success = await client.signal(ROUTING + ".RouteCalculationSuccess")
    unmet = success.get("args", {}).get("roadPreferenceSources", [])
    if unmet:
        print("unfulfilled: %s" % " ".join(unmet), flush=True)
    waypoints = await client.signal(ROUTING + ".WaypointInfos")
    stops = waypoints["args"]["waypointInfos"]["waypointInfos"]
    for i, stop in enumerate(stops):
        where = stop["coordinate"]
        print("waypoint %d: %.5f %.5f%s" % (i, where["latitude"], where["longitude"],
                                            " (destination)" if stop["finalDestination"] else ""),
              flush=True)
    # Guidance lists the destinations of the calculation asked for.
    destinations = await client.signal(GUIDANCE + ".DestinationInfos", lambda m: m.get(
        "args", {}).get("destinationInfos", {}).get("destinationInfoList"))
    print("destinations: %s" % "; ".join(
        "%.5f %.5f" % (d["latitude"], d["longitude"])
        for d in destinations["args"]["destinationInfos"]["destinationInfoList"]), flush=True)
    # The route's distance and time come with its overview, which the engine answers after the
    # calculation's outcome: a record pushed before it has none yet.
    def with_figures(message):
        datas = message.get("args", {}).get("wayPointDatas") or [{}]
        return destination_metres(message) > 0 and datas[-1].get("arriveTime", 0) > 0
    eta = await client.signal(ROUTING + ".DistanceETAChanged", with_figures)
    last = eta["args"]["wayPointDatas"][-1]
    print("distance: %d m (shown %s), time: %d s, arrival: %s" % (
        last["distinationToEndMeter"], last["distinationToEnd"], last["arriveTime"],
        clock_text(last["etaTime"])), flush=True)
    if watch is not None:
        await watch_arrivals(client, watch)
    if toll_list:
        await route_toll_list(client)
    if toll:
        await route_toll(client)
    if jam_ahead_metres is not None:
        await jam_ahead(client, jam_ahead_metres, last["distinationToEndMeter"])
    if recalculate:
        await recalculate_route(client)
    if reverse:
        await recalculate_route(client, "ReverseRoute", "reverse route")
    if alternatives:
        await more_routes(client, select)
        if select is not None:
            # Guidance on the route chosen from the set.
            await client.guidance_active()
            await start_guidance(client)
    if unreachable:
        status, info = await calculate(client, "no roads", 88.0, 10.0)
        code = await client.signal(ROUTING + ".RouteCalculationErrorInfo")
        code = code.get("args", {}).get("calculationErrorCode")
        print("unreachable: %s %s %s" % (status, info, code), flush=True)
        if status != "COMPLETED" or info != "STATUS_ERROR" or code != "UNREACHABLE_DESTINATION":
            raise Failure("the calculation without roads did not fail as unreachable")
    if cancel:
        await cancel_calculations(client)


async def cancel_calculations(client):
    """A long calculation cancelled: a single route goes on (the cancel stops only the first
    route of a set of one route per criterion), then such a set to the same place is cancelled
    while the engine calculates its first route."""
    # Far enough (some 4,500 km) for each route to take the engine about nine seconds: time for
    # the set's cancel to reach the engine while it calculates the first route, also on a
    # machine so busy that the host answers in seconds.
    await client.request(COMPONENT, ROUTING + ".StartTourCalculation",
                         {"tour": [tour_stop("far away", 25.20, 55.27)]})
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    print("RouteCalculationStatus: IN_PROGRESS", flush=True)
    await client.request(COMPONENT, ROUTING + ".CancelRouteCalculation")
    with client.following(60):
        final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                    lambda m: calculation_status(m) != "IN_PROGRESS")
    info = await calculation_outcome(client)
    print("a single route cancelled goes on: %s %s" % (calculation_status(final),
                                                        calculation_info(info)), flush=True)
    if calculation_status(final) != "COMPLETED" or calculation_info(info) != "ROUTE_AVAILABLE":
        raise Failure("the single calculation did not go on to its route")
    # Only the set's first route can be cancelled: on a machine so busy that the cancel comes
    # after it, the whole set is calculated (about nine seconds a route), and it is tried again.
    for attempt in range(3):
        await client.request(COMPONENT, MAP + ".ShowRouteOverview", {
            "mapViewId": "PRIMARY", "showAlternatives": "ALL", "moreRouteTypesValue": "MULTIPLE",
            "destinationPreference": "CURRENT"})
        await client.signal(ROUTING + ".RouteCalculationStatus",
                            lambda m: calculation_status(m) == "IN_PROGRESS")
        print("set of routes: IN_PROGRESS", flush=True)
        # Not processed until the engine has made the set's first route.
        for _ in range(150):
            try:
                await client.request(COMPONENT, ROUTING + ".CancelRouteCalculation")
                break
            except Failure:
                await asyncio.sleep(0.02)
        else:
            raise Failure("CancelRouteCalculation was never answered for the set's first route")
        with client.following(120):
            final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                        lambda m: calculation_status(m) != "IN_PROGRESS")
        info = await calculation_outcome(client)
        if calculation_info(info) != "ROUTE_AVAILABLE":
            break
        print("the cancel came after the set's first route: the set again", flush=True)
    print("cancelled: %s %s" % (calculation_status(final), calculation_info(info)), flush=True)
    await client.request(COMPONENT, ROUTING + ".RemoveUnusedRoutes")


HIGHWAY_DIRECTIONS = (("entries", "HIGHWAY_INTERCHANGE_DIRECTION_TYPE_ENTRY"),
                      ("exits", "HIGHWAY_INTERCHANGE_DIRECTION_TYPE_EXIT"))


def highway_pair_text(message):
    pair = message["args"]["highwayDefaultEntryExitElementInfo"]
    return "%s -> %s" % (pair["nameOfEntryElement"] or "-", pair["nameOfExitElement"] or "-")


async def highway_entry_exit(client, select_entry, select_exit, page_size):
    """The motorway entries and exits along the calculated route: the default pair and both
    lists; with select_entry or select_exit (list indices) another entry or exit is chosen and
    highlighted, and an entry behind the chosen exit is refused. Ends the input."""
    pair_name = ROUTE_INFOS + ".HighwayDefaultEntryExitElementInfo"
    page_name = ROUTE_INFOS + ".HighwayEntryExitElementInfos"
    # Asked first, as an HMI does: a guided drive lets go of its route when it ends.
    waypoints = ROUTING + ".WaypointInfos"
    await client.register(COMPONENT, waypoints, True)
    listed = await client.signal(waypoints)
    if not listed.get("args", {}).get("waypointInfos", {}).get("waypointInfos"):
        raise Needs("a calculated route: `route LAT LON` first (a guided drive that ends, or "
                    "is stopped, lets go of its route)")
    for name in (pair_name, page_name):
        await client.register(COMPONENT, name, False)
    try:
        await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayEntryExit")
    except Failure as error:
        raise Failure("no route to look along: run `route LAT LON` first (%s)" % error) from None
    print("default pair: %s" % highway_pair_text(await client.signal(pair_name)), flush=True)
    totals = {}
    for label, direction in HIGHWAY_DIRECTIONS:
        client.drop(page_name)
        await client.request(COMPONENT, ROUTE_INFOS + ".RequestHighwayEntryExitList", {
            "direction": direction, "startIndex": 0, "numOfElements": page_size})
        page = (await client.signal(page_name))["args"]["highwayEntryExitElementInfos"]
        totals[direction] = page["totalNumberOfElements"]
        print("%s: %d, default %d" % (label, page["totalNumberOfElements"],
                                      page["defaultElementIndex"]), flush=True)
        for element in page["highwayEntryExitListElements"]:
            print("  %d %s%s" % (element["indexInCompleteList"], element["nameOfElement"],
                                 " (junction)" if element["isConfluent"] else ""), flush=True)
    chosen = [(HIGHWAY_DIRECTIONS[1][1], select_exit), (HIGHWAY_DIRECTIONS[0][1], select_entry)]
    for direction, index in chosen:
        if index is None:
            continue
        client.drop(pair_name)
        args = {"direction": direction, "idx": index}
        await client.request(COMPONENT, ROUTE_INFOS + ".SelectHighwayEntryExitElement", args)
        await client.request(COMPONENT, ROUTE_INFOS + ".HighlightHighwayEntryExitElement", args)
        print("chosen pair: %s" % highway_pair_text(await client.signal(pair_name)), flush=True)
    if select_entry is not None or select_exit is not None:
        last_entry = {"direction": HIGHWAY_DIRECTIONS[0][1],
                      "idx": totals[HIGHWAY_DIRECTIONS[0][1]] - 1}
        try:
            await client.request(COMPONENT, ROUTE_INFOS + ".SelectHighwayEntryExitElement",
                                 last_entry)
            print("the last entry was taken", flush=True)
        except Failure:
            print("an entry behind the exit was refused", flush=True)
    await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayEntryExit")


def add_route(sub):
    routing = sub.add_parser("route", help="a route to LAT LON: status, waypoints, distance, arrival")
    routing.add_argument("place", type=float, nargs="*", metavar="LAT LON",
                         help="the destination (as --to)")
    add_place(routing, "--to", [48.2, 11.65])
    add_place(routing, "--via", help="a via stop before the destination")
    routing.add_argument("--watch", type=int, nargs="?", const=0, metavar="LISTS",
                         help="guide the route and print each DistanceETAChanged and the via "
                              "stop's WaypointInfo until the via stop is passed or the drive "
                              "ends (at most LISTS lists when given; --follow stops it sooner)")
    add_switches(routing,
        "--unreachable", "--cancel",
        ("--settings-only", "show (and change) the route settings, calculate no route"))
    routing.add_argument("--criterion", choices=["ECONOMIC", "FAST", "SHORT", "AUTONOMOUS"])
    routing.add_argument("--toll-roads", choices=["ON", "PREFER", "OFF"])
    routing.add_argument("--hov-passengers", type=int)
    routing.add_argument("--more-routes", choices=["MULTIPLE", "ALTERNATIVE"])
    routing.add_argument("--alternatives", action="store_true",
                         help="after the route, a set of routes for its waypoints")
    routing.add_argument("--select", type=int, metavar="N",
                         help="with --alternatives: highlight route N of the set, choose it "
                              "(Map SelectHighlightedRoute) and guide it")
    add_switches(routing,
        ("--toll", "the route's toll fee, then guidance and the toll to destination"),
        ("--toll-list", "a set of routes, each route's arrival with its toll"),
        ("--reverse", "guide the route, then reverse it (ReverseRoute) back to its start"),
        ("--delete-learned", "first make the engine forget the routes and destinations it learnt"))
    routing.add_argument("--jam-ahead", type=int, metavar="METRES",
                         help="guide the route, take the jam-ahead detour of that length, cancel it")
    routing.add_argument("--recalculate", action="store_true",
                         help="guide the route, then recalculate it (ReRouteCalculate)")
    routing.add_argument("--avoid-area", nargs=4, metavar=("NAME", "LATITUDE", "LONGITUDE", "EDGE"),
                         help="add an avoid area around the centre, EDGE metres wide")
    routing.set_defaults(run=run_route)


async def run_route(client, options):
    if options.place:
        if len(options.place) != 2:
            raise Failure("route LAT LON: a destination is two numbers, not %d" % len(options.place))
        options.to = options.place
    if (options.settings_only or options.criterion or options.toll_roads
            or options.hov_passengers is not None or options.more_routes):
        await route_settings(client, options.criterion, options.toll_roads,
                             options.hov_passengers, options.more_routes)
    if options.settings_only or options.avoid_area:
        await avoid_areas(client, options.avoid_area)
    if options.delete_learned:
        await client.request(COMPONENT, ROUTING + ".DeleteLearnedRoutes")
        print("learned routes and destinations deleted", flush=True)
    if not options.settings_only:
        await route(client, options.to, options.unreachable, options.cancel,
                    options.alternatives, options.recalculate, options.toll,
                    options.reverse, options.jam_ahead, options.select,
                    options.toll_list, options.via, options.watch)


def add_highway(sub):
    highway = sub.add_parser("highway", help="the motorway entries and exits along the "
                             "calculated route, one of each chosen")
    highway.add_argument("--select-entry", type=int, metavar="N", help="choose entry N")
    highway.add_argument("--select-exit", type=int, metavar="N", help="choose exit N")
    highway.add_argument("--page-size", type=int, default=20)
    highway.set_defaults(run=lambda client, options: highway_entry_exit(
        client, options.select_entry, options.select_exit, options.page_size))
