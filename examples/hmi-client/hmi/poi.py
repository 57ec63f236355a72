"""POI: POIs by category or name, their details, the EV charging-station filter and shortcuts.

    hmi_client.py --port 22529 poi [--category EV_CHARGING_STATION] [--keyword TEXT]
                  [--along-route] [--ev-filter [quickCharge ...]] [--member [NETWORK ...]]
                  [--set-location] [--store-shortcut N]
                                            the POIs of a predefined category (or whose names
                                            hold the keyword) around the vehicle, nearest first,
                                            or along the calculated route, the details of the
                                            first; the EV filter in force (set first with
                                            --ev-filter/--member, kept over restarts); for
                                            charging stations around the vehicle also stores
                                            the nearest as the user's own station and lists
                                            those; --set-location makes the first POI the
                                            current location; the POI shortcuts, after
                                            --store-shortcut N stored the category as shortcut N
"""

from .session import COMPONENT, Failure
from .interfaces import EVCS, LOCATION_INPUT, POI
from .address import set_current_location


POI_CONTEXT = {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0}


EV_FILTER_KEYS = ("quickCharge", "twentyFourHrsOpen", "freeOfCharge", "nowOpen")


async def poi(client, category, keyword=None, along_route=False, ev_filter=None,
              memberships=None, set_location=False, store_shortcut=None):
    """A POI search (of a predefined category, or by keyword), around the vehicle or along the
    calculated route; with ev_filter or memberships the EV filter is set first; the filter in
    force is printed. With set_location the first POI found becomes the current location; with
    store_shortcut the category searched becomes that shortcut. The shortcuts are printed."""
    for signal in ("PoiEntries", "PoiEntryDetails", "EvCsPoiMembershipInfos"):
        await client.register(COMPONENT, POI + "." + signal, False)
    await ev_filter_step(client, ev_filter, memberships)
    scope = {"type": "ALONG_ROUTE" if along_route else "AROUND_CURRENT_VEHICLE_POSITION",
             "waypointIndex": 0, "searchRadius": "DEFAULT_AREA"}
    if keyword is not None:
        label = "keyword %r" % keyword
        await client.request(COMPONENT, POI + ".startlPoiInputWithKeyWord", {
            "keyWord": keyword, "searchScope": scope, "searchSource": "OFFLINE",
            "context": POI_CONTEXT})
    else:
        label = category
        await client.request(COMPONENT, POI + ".StartPoiInputWithPredefinedCategory", {
            "predefinedPoiCategory": category, "searchScope": scope,
            "searchSource": "OFFLINE", "poiCategoryFilter": "NO_FILTER",
            "context": POI_CONTEXT})
    # A list pushed before the answer belongs to an earlier search (a changed filter searches
    # the current list again).
    client.drop(POI + ".PoiEntries")
    message = await client.signal(POI + ".PoiEntries", lambda m: m.get("args", {})
                                  .get("locationInfos", {}).get("isSearchFinish"))
    found = message["args"]["locationInfos"]
    if found["errorInfo"] != "ERROR_CODE_NO_ERROR":
        raise Failure("the search failed: %s" % found["errorInfo"])
    if found["currentSearchScope"]["type"] != scope["type"]:
        raise Failure("searched %s, not %s" % (found["currentSearchScope"]["type"], scope["type"]))
    entries = found["locationInfos"]
    print("%s%s: %d found" % (label, " along the route" if along_route else "",
                              found["countOfAllLocations"]), flush=True)
    for entry in entries:
        where = entry["coordinate"]
        print("  %d %s (%s) %.5f %.5f" % (entry["index"], entry["elementName"], entry["distance"],
                                          where["latitude"], where["longitude"]), flush=True)
    if not entries:
        return
    distances = [e["distanceMeter"] for e in entries]
    if not along_route and distances != sorted(distances):
        raise Failure("the POIs are not nearest first")
    nearest = entries[0]
    await client.request(COMPONENT, POI + ".RequestPoiEntryDetails", {"locationInfos": [nearest]})
    message = await client.signal(POI + ".PoiEntryDetails")
    print("details:", flush=True)
    for line in message["args"]["locationDetailInfos"]["locationDetails"]:
        print("  %s: %s" % (line["type"], line["content"]), flush=True)
    if set_location:
        await poi_as_location(client, nearest)
    await poi_shortcuts(client, store_shortcut)
    if category == "EV_CHARGING_STATION" and keyword is None and not along_route:
        await ev_station(client, nearest)


async def poi_shortcuts(client, store):
    """Stores the current category as shortcut number store (when given); the shortcuts."""
    name = POI + ".PoiShortcutCategoryInfos"
    await client.register(COMPONENT, name, True)
    message = await client.signal(name)
    if store is not None:
        client.drop(name)
        await client.request(COMPONENT, POI + ".StoreCurrentPoiCategoryAsShortcut",
                             {"shortCutNum": store})
        message = await client.signal(name)
    shortcuts = message["args"]["locationCategoryInfos"]["locationCategoryInfos"]
    print("shortcuts: %s" % ", ".join(c["categoryName"] for c in shortcuts), flush=True)


async def poi_as_location(client, entry):
    """Chooses the POI and hands it to the location input as the current location."""
    for signal in ("CurrentLocationString", "LocationDetails"):
        await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
    await client.request(COMPONENT, POI + ".SelectPoiEntry", {"locationInfo": entry})
    await set_current_location(client, COMPONENT, POI + ".SetLocationWithCurrentPoiInput")


async def ev_filter_step(client, ev_filter, memberships):
    """Sets the EV filter when asked to, then prints the one in force with its membership
    names."""
    await client.request(COMPONENT, POI + ".RequestEvCsPoiMembershipInfos")
    message = await client.signal(POI + ".EvCsPoiMembershipInfos", lambda m: m.get("args", {})
                                  .get("evCsPoiMembershipInfos"))
    names = {m["index"]: m["membershipName"]
             for m in message["args"]["evCsPoiMembershipInfos"]}
    if ev_filter is not None or memberships is not None:
        indices = []
        for name in memberships or []:
            index = [i for i, n in names.items() if n == name]
            if not index:
                raise Failure("no charging network %r among %s" % (name, sorted(names.values())))
            indices.append(index[0])
        content = {key: key in (ev_filter or []) for key in EV_FILTER_KEYS}
        content["membershipIndexList"] = indices
        await client.request(COMPONENT, POI + ".SetEvCsPoiFilterContent", {"evCsPoiFilter": content})
    _, reply = await client.request(COMPONENT, POI + ".GetEvCsPoiFilterContent")
    current = reply["args"]["evCsPoiFilter"]
    shown = [key for key in EV_FILTER_KEYS if current[key]]
    shown += ["member of " + names.get(i, "?") for i in current["membershipIndexList"]]
    print("EV filter: %s" % (", ".join(shown) or "none"), flush=True)


async def ev_station(client, entry):
    """Stores the station as one of the user's own and sees it in the list; one stored before
    (the same name at the same place) is not stored again."""
    await client.register(COMPONENT, EVCS + ".EvCsPPoiInfos", True)
    held = (await client.signal(EVCS + ".EvCsPPoiInfos")).get("args", {}).get("evCsPPoiInfos", [])
    same = [s for s in held if s.get("name") == entry["elementName"]
            and s.get("coordinate") == entry["coordinate"]]
    if same:
        print("own charging station: %s id %d (stored before)" % (same[0]["name"],
                                                                  same[0]["uniqueId"]), flush=True)
        await list_stations(client)
        return
    station = {"uniqueId": 0, "name": entry["elementName"], "address": entry["description"],
               "coordinate": entry["coordinate"], "phoneNumber": entry["phoneNumber"],
               "twentyFourHrsOpen": False,
               "chargingSpotList": [{"connectorType": "SAE_J1772_2009", "quickCharge": True,
                                     "freeOfCharge": False}],
               "evCsPoiMembershipInfo": {"index": 0, "membershipName": ""}}
    _, reply = await client.request(COMPONENT, EVCS + ".AddEvCsPPoi", {"evCsPPoiInfo": station})
    code = reply.get("args", {}).get("evCsPPoiStatusCode")
    if code != "SUCCESS":
        raise Failure("AddEvCsPPoi answered %s" % code)
    message = await client.signal(EVCS + ".EvCsPPoiInfos", lambda m: any(
        s["name"] == entry["elementName"] for s in m.get("args", {}).get("evCsPPoiInfos", [])))
    stations = message["args"]["evCsPPoiInfos"]
    mine = [s for s in stations if s["name"] == entry["elementName"]][-1]
    print("own charging station: %s id %d" % (mine["name"], mine["uniqueId"]), flush=True)
    await list_stations(client)


async def list_stations(client):
    """The user's own stations as the BL lists them on request."""
    client.drop(EVCS + ".EvCsPPoiInfos")
    _, reply = await client.request(COMPONENT, EVCS + ".RequestEvCsPPoiInfos")
    stations = (await client.signal(EVCS + ".EvCsPPoiInfos"))["args"]["evCsPPoiInfos"]
    print("own charging stations: %d (%s)" % (len(stations), reply["args"]["evCsPPoiStatusCode"]),
          flush=True)


def add_poi(sub):
    points = sub.add_parser("poi", help="charging stations around the vehicle, details, an own one stored")
    points.add_argument("--category", default="EV_CHARGING_STATION",
                        help="a PredefinedPoiCategory name")
    points.add_argument("--keyword", help="search the POIs' names for this instead")
    points.add_argument("--along-route", action="store_true",
                        help="along the calculated route instead of around the vehicle")
    points.add_argument("--ev-filter", nargs="*", choices=EV_FILTER_KEYS,
                        help="set the EV charging-station filter to these criteria first")
    points.add_argument("--member", nargs="*",
                        help="charging networks the EV filter keeps (with --ev-filter or alone)")
    points.add_argument("--set-location", action="store_true",
                        help="make the first POI found the current location")
    points.add_argument("--store-shortcut", type=int, metavar="N",
                        help="store the category searched as shortcut N (kept over restarts)")
    points.set_defaults(run=lambda client, options: poi(
        client, options.category, options.keyword, options.along_route, options.ev_filter,
        options.member, options.set_location, options.store_shortcut))
