"""LocationInput: form-based address input, the current location and routes to it.

    hmi_client.py --port 22529 address --country "United States" --city Springfield
                  --street "Main Street" --house 12
                                            form-based address input: each level's elements
                                            with their starting letters, the speller's match
                                            and next valid characters for the first letter,
                                            the element selected; then the entered address
                                            becomes the current location. The input opens
                                            with the address entered last: the levels that
                                            match are kept, another address clears it first
                  [--crossing "Elm Street"] [--postcode 62701 [--exact]] [--geocode LAT LON]
                                            --crossing finds the street's cross road by its
                                            search text and selects it; --postcode lists the
                                            addresses of a whole post code (the BL completes
                                            whole codes only; --exact is sent as ExactMatch,
                                            which it does not read), --geocode the address at
                                            a coordinate and the coordinate of that address;
                                            then the current location's details
                  [--route [restore|start|guide|guidance]] [--select N]
                                            a route calculated to the current location (as a
                                            tour; restore: RestoreRouteCalculation; start:
                                            StartRouteCalculation lists it, then the set of
                                            routes to it is calculated; guide: the same from
                                            Guidance StartRouteCalculationAndGuidance;
                                            guidance: from Guidance StartGuidance without a
                                            route, answered once a route is chosen); --select
                                            chooses route N of the set, guided after guide and
                                            guidance (which chooses route 0 without it)
"""

from .session import COMPONENT, Failure
from .interfaces import GUIDANCE, LOCATION_INPUT, ROUTING
from .routing import calculate, calculation_info, calculation_status, more_routes


def location_value(message, key):
    return message.get("args", {}).get(key, {})


async def set_current_location(client, component, method, args=None):
    """Runs the request that sets the location input's current location and prints the new one;
    its coordinate (latitude, longitude). The caller has signed in to CurrentLocationString and
    LocationDetails."""
    client.drop(LOCATION_INPUT + ".CurrentLocationString")
    client.drop(LOCATION_INPUT + ".LocationDetails")
    await client.request(component, method, args)
    current = await client.signal(LOCATION_INPUT + ".CurrentLocationString")
    details = location_value(await client.signal(LOCATION_INPUT + ".LocationDetails"),
                             "locationDetailInfos")
    coordinate = details.get("coordinate", {})
    where = (coordinate.get("latitude", 0.0), coordinate.get("longitude", 0.0))
    print("current location: %s (%.4f, %.4f)" % (
        current.get("args", {}).get("currentLocationString", ""), where[0], where[1]), flush=True)
    return where


async def route_to(client, where, how="tour", select=None):
    """The chosen location handed to route calculation, calculated to the end: a tour to its
    coordinate, the route calculation restored to the current location (restore), or the
    current location listed and the set of routes to it calculated (start; guide: the same
    asked for by Guidance StartRouteCalculationAndGuidance; guidance: by Guidance StartGuidance
    while there is no route, answered once a route is chosen). With select the route at that
    index of the set is chosen; guided after guide and guidance."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "NotifyCalcMulitRoute"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    if how in ("start", "guide", "guidance"):
        waiting = None
        if how in ("guide", "guidance"):
            await client.guidance_active()
        if how == "guide":
            # Guidance starts on the route the HMI chooses from the set.
            await client.request(COMPONENT, GUIDANCE + ".StartRouteCalculationAndGuidance")
            print("guidance asked for on a route to the chosen location", flush=True)
        elif how == "guidance":
            waiting = await client.send_request(COMPONENT, GUIDANCE + ".StartGuidance")
            print("guidance asked for without a route", flush=True)
            if select is None:
                select = 0
        else:
            await client.request(COMPONENT, ROUTING + ".StartRouteCalculation")
        await client.signal(ROUTING + ".NotifyCalcMulitRoute",
                            lambda m: m.get("args", {}).get("iscalc") is True)
        print("the chosen location is listed for the routes to it", flush=True)
        await more_routes(client, select)
        if waiting is not None:
            await client.reply(waiting, "StartGuidance")
            print("StartGuidance answered once the route was chosen", flush=True)
        if how != "start" and select is not None:
            await client.signal(GUIDANCE + ".GuidanceActive",
                                lambda m: m.get("args", {}).get("isGuidanceActive") is True)
            print("guidance active on route %d of the set" % select, flush=True)
        return
    if how == "restore":
        await client.request(COMPONENT, ROUTING + ".RestoreRouteCalculation")
        await client.signal(ROUTING + ".RouteCalculationStatus",
                            lambda m: calculation_status(m) == "IN_PROGRESS")
        final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                    lambda m: calculation_status(m) != "IN_PROGRESS")
        status = calculation_status(final)
        info = calculation_info(await client.signal(ROUTING + ".RouteCalculationInfo"))
    else:
        status, info = await calculate(client, "chosen location", where[0], where[1])
    print("route to the chosen location: %s %s" % (status, info), flush=True)
    if status != "COMPLETED" or info != "ROUTE_AVAILABLE":
        raise Failure("no route to the chosen location")


async def address_elements(client, attempts=3):
    """The element list of the chosen level, with its starting letters. A window asked for
    before the engine has confirmed the level may answer with the previous level's empty list:
    then ask again."""
    for _ in range(attempts):
        client.drop(LOCATION_INPUT + ".AddressElements")
        await client.request(COMPONENT, LOCATION_INPUT + ".RequestAddressElements",
                             {"startIndex": 0, "numElements": 10})
        elements = location_value(await client.signal(LOCATION_INPUT + ".AddressElements"),
                                  "locationInfos")
        if elements.get("locationInfos"):
            return elements
    raise Failure("no address elements")


async def address_level(client, category, value, field):
    """One level of the form-based input: the level's elements, the speller's answer to the
    value's first character, the element of that name selected."""
    await client.request(COMPONENT, LOCATION_INPUT + ".SelectAddressCategoryForInput",
                         {"category": category, "numFirstMatches": 10})
    elements = await address_elements(client)
    names = [e["elementName"] for e in elements["locationInfos"]]
    letters = "".join(entry["startingLetter"] for entry in elements.get("startingLetterIndexMap", []))
    print("%s: %s (%d of %d, starting letters %s)" % (
        category, ", ".join(names), len(names), elements.get("countOfAllLocations", 0),
        letters or "-"), flush=True)
    # The whole level shown: a value not in it is said at once, not after the speller's wait.
    if value not in names and elements.get("countOfAllLocations", 0) <= len(names):
        raise Failure("no %s %r here: it offers %s" % (category, value, ", ".join(names)))
    # The speller's answer follows an empty one shown while it spells.
    for name in (".AddressSpellerInfo", ".AddressElements"):
        client.drop(LOCATION_INPUT + name)
    await client.request(COMPONENT, LOCATION_INPUT + ".SetAddressSpellerString",
                         {"spellerString": value[0], "numFirstMatches": 10})
    speller = location_value(await client.signal(
        LOCATION_INPUT + ".AddressSpellerInfo",
        lambda m: location_value(m, "elementSpellerInfo").get("numberOfMatchingElements", 0) > 0),
        "elementSpellerInfo")
    print("  typed %r: match %r, next valid characters %r, %d matching" % (
        value[0], speller.get("currentSpellerMatch", ""), speller.get("nextSpellerCharacters", ""),
        speller.get("numberOfMatchingElements", 0)), flush=True)
    # The speller's list; a whole level's list asked for twice may still come in before it.
    count = speller.get("numberOfMatchingElements", 0)
    matches = location_value(await client.signal(
        LOCATION_INPUT + ".AddressElements",
        lambda m: location_value(m, "locationInfos").get("countOfAllLocations") == count
        and any(e["elementName"] == value
                for e in location_value(m, "locationInfos").get("locationInfos", []))),
        "locationInfos")
    chosen = next(e for e in matches["locationInfos"] if e["elementName"] == value)
    client.drop(LOCATION_INPUT + ".FormBasedAddressInputInfo")
    await client.request(COMPONENT, LOCATION_INPUT + ".SelectAddressElement",
                         {"locationInfo": chosen})
    info = location_value(await client.signal(
        LOCATION_INPUT + ".FormBasedAddressInputInfo",
        lambda m: location_value(m, "addressInputInfo").get(field) == value), "addressInputInfo")
    print("  selected %s" % value, flush=True)
    return info


async def geocoding(client, postcode, exact, geocode):
    """The addresses of a post code; the address at a coordinate and that address's coordinate."""
    if postcode is not None:
        client.drop(LOCATION_INPUT + ".AddressElementsForPostCode")
        await client.request(COMPONENT, LOCATION_INPUT + ".RequestAddressElementsForPostCode",
                             {"postCode": postcode, "ExactMatch": exact})
        found = location_value(await client.signal(LOCATION_INPUT + ".AddressElementsForPostCode"),
                               "locationInfos")
        names = [e["elementName"] for e in found.get("locationInfos", [])]
        print("post code %s: %s (%d)" % (postcode, "; ".join(names) or "-",
                                         found.get("countOfAllLocations", 0)), flush=True)
    if geocode is not None:
        latitude, longitude = geocode
        client.drop(LOCATION_INPUT + ".AddressFromGeoCoordinates")
        await client.request(COMPONENT, LOCATION_INPUT + ".RequestAddressWithGeoCoordinates",
                             {"coordinate": {"latitude": latitude, "longitude": longitude}})
        info = location_value(await client.signal(LOCATION_INPUT + ".AddressFromGeoCoordinates"),
                              "addressInfo")
        print("address at (%.4f, %.4f): %s" % (latitude, longitude, ", ".join(
            info.get(k) for k in ("currentCity", "currentState", "currentCountry")
            if info.get(k)) or "off the map"), flush=True)
        if info.get("currentCity"):
            client.drop(LOCATION_INPUT + ".GeoCoordinatesFromAddress")
            await client.request(COMPONENT, LOCATION_INPUT + ".RequestGeoCoordinatesWithAddress",
                                 {"addressInfo": info})
            coordinate = location_value(
                await client.signal(LOCATION_INPUT + ".GeoCoordinatesFromAddress"), "coordinate")
            print("coordinate of %s: (%.4f, %.4f)" % (info["currentCity"],
                                                     coordinate.get("latitude", 0.0),
                                                     coordinate.get("longitude", 0.0)), flush=True)


async def cross_road(client, crossing):
    """The cross road of the entered street, found by its search text and selected."""
    await client.request(COMPONENT, LOCATION_INPUT + ".SelectAddressCategoryForInput",
                         {"category": "CROSS_STREET", "numFirstMatches": 10})
    await client.request(COMPONENT, LOCATION_INPUT + ".SetCrossRoadSearchString",
                         {"searchString": crossing[:2]})
    elements = await address_elements(client)
    names = [e["elementName"] for e in elements["locationInfos"]]
    print("CROSS_STREET %r: %s" % (crossing[:2], ", ".join(names)), flush=True)
    # The list may name the crossing with the street ("Elm Street and Main Street").
    chosen = next((e for e in elements["locationInfos"]
                   if e["elementName"] == crossing or e["elementName"].startswith(crossing + " ")),
                  None)
    if chosen is None:
        raise Failure("no cross road %s" % crossing)
    client.drop(LOCATION_INPUT + ".FormBasedAddressInputInfo")
    await client.request(COMPONENT, LOCATION_INPUT + ".SelectAddressElement",
                         {"locationInfo": chosen})
    info = location_value(await client.signal(
        LOCATION_INPUT + ".FormBasedAddressInputInfo",
        lambda m: location_value(m, "addressInputInfo").get("currentCrossStreet") == crossing),
        "addressInputInfo")
    print("  selected cross road %s" % crossing, flush=True)
    return info


# The levels of the form, top down: category, field of the entered address, its selectable flag.
LEVELS = (("COUNTRY", "currentCountry", "isCountrySelectable"),
          ("CITY", "currentCity", "isCitySelectable"),
          ("STREET", "currentStreet", "isStreetSelectable"),
          ("HOUSE_NUMBER", "currentHouseNumber", "isHouseNumberSelectable"),
          ("CROSS_STREET", "currentCrossStreet", "isCrossStreetSelectable"))


def kept_levels(opened, wanted):
    """How many levels of the opened input serve the wanted address (one value a level, empty
    where none is wanted): those down to the first that differs, when the input can go on from
    there; None when it has to be cleared first. The input only offers the levels that come
    next, so a level already entered cannot be chosen again."""
    have = [opened.get(field) or "" for _, field, _ in LEVELS]
    if not any(have):
        return 0
    first = next((n for n, value in enumerate(wanted) if value != have[n]), len(wanted))
    if first == len(wanted):
        return first
    if any(have[first:]) or not opened.get(LEVELS[first][2]):
        return None
    return first


async def clear_input(client):
    """The form emptied, to be entered from the country on: a hierarchical input of no parts."""
    client.drop(LOCATION_INPUT + ".FormBasedAddressInputInfo")
    await client.request(COMPONENT, LOCATION_INPUT + ".StartFormHierarchicalAddressInput", {
        "context": {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0},
        "addressElement": []})
    # The reopened last address may still come in before the emptied one.
    await client.signal(
        LOCATION_INPUT + ".FormBasedAddressInputInfo",
        lambda m: not any(location_value(m, "addressInputInfo").get(field)
                          for _, field, _ in LEVELS))
    print("input cleared for another address", flush=True)


async def address(client, country, city, street, house, crossing=None, postcode=None,
                  exact=False, geocode=None, route=False, select=None):
    for signal in ("FormBasedAddressInputInfo", "AddressSpellerInfo", "AddressElements",
                   "CurrentLocationString", "LocationDetails", "AddressElementsForPostCode",
                   "AddressFromGeoCoordinates", "GeoCoordinatesFromAddress"):
        await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
    await geocoding(client, postcode, exact, geocode)
    await client.request(COMPONENT, LOCATION_INPUT + ".StartFormBasedAddressInput", {
        "context": {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0},
        "resetContents": True})
    # The input opens with the address entered last (none after a start), level by level again.
    opened = location_value(await client.signal(LOCATION_INPUT + ".FormBasedAddressInputInfo"),
                            "addressInputInfo")
    if opened.get("currentCountry"):
        print("input opened with the last address: %s" % ", ".join(
            opened.get(k) for k in ("currentCountry", "currentCity", "currentStreet",
                                    "currentHouseNumber") if opened.get(k)), flush=True)
    wanted = [value or "" for value in (country, city, street, house, crossing)]
    kept = kept_levels(opened, wanted)
    if kept is None:
        await clear_input(client)
        kept = 0
    info = None
    for (category, field, _), value in zip(LEVELS[:kept], wanted):
        if value:
            print("%s: %s (kept)" % (category, value), flush=True)
            info = opened
    for (category, field, _), value in zip(LEVELS[kept:], wanted[kept:]):
        if not value:
            continue
        if category == "CROSS_STREET":
            info = await cross_road(client, value)
        else:
            info = await address_level(client, category, value, field)
    if info is not None:
        print("valid destination: %s" % str(bool(info.get("isValidDestination"))).lower(),
              flush=True)
    where = await set_current_location(client, COMPONENT,
                                       LOCATION_INPUT + ".SetLocationWithCurrentAddressInput")
    if route:
        await route_to(client, where, route, select)


def add_address(sub):
    entry = sub.add_parser("address", help="form-based address input, element by element")
    entry.add_argument("--country", default="United States")
    entry.add_argument("--city", default="Springfield")
    entry.add_argument("--street", default="Main Street")
    entry.add_argument("--house", default="12")
    entry.add_argument("--crossing", help="a cross road of the street to select")
    entry.add_argument("--postcode", help="a post code whose addresses to list")
    entry.add_argument("--exact", action="store_true",
                       help="sent as ExactMatch; the BL completes whole post codes either way")
    entry.add_argument("--geocode", type=float, nargs=2, metavar=("LAT", "LON"),
                       help="a coordinate whose address (and its coordinate) to show")
    entry.add_argument("--route", nargs="?", const="tour",
                       choices=["tour", "restore", "start", "guide", "guidance"],
                       help="calculate a route to the entered address: a tour, the route "
                            "calculation restored to it, the set of routes to it, or that set "
                            "asked for by guidance (StartRouteCalculationAndGuidance, or "
                            "StartGuidance without a route)")
    entry.add_argument("--select", type=int, metavar="N",
                       help="with --route start, guide or guidance: choose route N of the set "
                            "(guided after guide and guidance)")
    entry.set_defaults(run=lambda client, options: address(
        client, options.country, options.city, options.street, options.house, options.crossing,
        options.postcode, options.exact, options.geocode, options.route, options.select))
