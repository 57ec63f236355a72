"""DestinationMemory: the address book, the last destinations and the stored routes.

    hmi_client.py --port 22529 addressbook [--add 48.137 11.576]
                                            the address book sorted by name, the home entry;
                                            --add stores an entry at the coordinates first (the
                                            place named by its address, or by the coordinate off
                                            the map, made the location input's current location,
                                            StoreEntryA), as does an empty book, which is then
                                            shown changed;
                                            --remove-first removes the first entry and waits
                                            for the shorter list; --change-last renames the last
                                            entry (" (changed)") and moves it to the last position;
                                            --store-home stores the first entry as a home address;
                                            --last lists the last destinations and the last
                                            departure; --sounds lists the entry sounds with their
                                            sound files (AddressbookMediaPath); --sound HORN
                                            gives the changed entry a sound (a warning near it)
    hmi_client.py --port 22529 routes [--store NAME [--to 48.2 11.65] [--calculate-stored]]
                  [--calculate-first] [--delete-first]
                                            the stored routes by name (with none stored, one is
                                            stored as with --store and calculated again at once);
                                            --store calculates a route
                                            to the coordinates and stores it under NAME first
                                            (--calculate-stored: and calculates it again at once);
                                            --calculate-first calculates the first stored route
                                            again (up to COMPLETED); --delete-first removes it
                                            and waits for the shorter list
"""

from .session import COMPONENT, Failure
from .interfaces import LOCATION_INPUT, MEMORY, ROUTING
from .address import set_current_location
from .routing import NO_IMAGE, calculate, calculation_info, calculation_status, external_location
from .arguments import add_place, add_switches


async def entry_list(client, category, storage, sorting):
    """One window of a category's entries, as the EntryList signal brings it."""
    # A list pushed before the request (a store's, newest first) is not the one asked for.
    client.drop(MEMORY + ".EntryList")
    await client.request(COMPONENT, MEMORY + ".RequestEntryList", {
        "category": category, "subGroup": "NONE", "subGroupValid": False, "startIndex": 0,
        "numElements": 50, "sortingAlgorithm": sorting, "freeTextSearchString": ""})
    message = await client.signal(MEMORY + ".EntryList",
                                  lambda m: m.get("args", {}).get("storageId") == storage
                                  and not m.get("invalid"))
    return message["args"]["destinationMemoryEntryList"]["entryList"]


async def removed_one(client, counter, operation, args):
    """The removal asked for, and done once DestinationMemoryStatus's counter is one lower than
    before it."""
    status = MEMORY + ".DestinationMemoryStatus"

    def count_of(message):
        return message.get("args", {}).get("destinationMemoryStatus", {}).get(counter, 0)
    client.drop(status)
    await client.register(COMPONENT, status, True)
    before = count_of(await client.signal(status, lambda m: not m.get("invalid")))
    await client.request(COMPONENT, MEMORY + "." + operation, args)
    await client.signal(status, lambda m: count_of(m) == before - 1)


def show(title, entries):
    print("%s (%d):" % (title, len(entries)), flush=True)
    for entry in entries:
        sound = entry.get("attributes", {}).get("sound", "NONE")
        print("  %#x %d %s%s" % (entry["id"], entry["position"], entry["destination"]["name"],
                                 "" if sound == "NONE" else " [sound %s]" % sound), flush=True)


def favourites_where(predicate):
    return lambda m: m.get("args", {}).get("storageId") == "STORAGEID_FAVOURITE" \
        and predicate(m["args"]["destinationMemoryEntryList"]["entryList"])


async def change_last(client, entries, sound="NONE"):
    last = entries[-1]
    name = last["destination"]["name"] + " (changed)"
    attributes = {
        "name": name, "voiceTag": 0, "voiceTagValid": False, "sound": sound,
        "iconId": 0, "iconIdValid": False,
        "userPoiIconData": NO_IMAGE,
        "userPoiIconDataValid": False, "direction": 0, "directionValid": False,
        "addressName": "", "distance": "FIFTY_METERS", "groupList": ["FRIENDS"],
        "phoneNumberList": [], "showOnMap": False, "chargingType": "STANDARD_CHARGE",
        "chargingTypeValid": False}
    await client.request(COMPONENT, MEMORY + ".ModifyEntryAttributes",
                         {"entryId": last["id"], "destinationAttributesInfo": attributes})
    await client.signal(MEMORY + ".EntryList", favourites_where(
        lambda es: any(e["id"] == last["id"] and e["destination"]["name"] == name for e in es)))
    print("changed:", name, flush=True)
    await client.request(COMPONENT, MEMORY + ".SetEntryPosition",
                         {"entryId": last["id"], "position": len(entries)})
    moved = await client.signal(MEMORY + ".EntryList", favourites_where(
        lambda es: any(e["id"] == last["id"] and e["position"] == len(entries) for e in es)))
    print("moved to position", len(entries), flush=True)
    show("address book", moved["args"]["destinationMemoryEntryList"]["entryList"])


async def last_destinations(client):
    # The list's current value would come at once and may be the one from before the request;
    # the request publishes it anew.
    await client.register(COMPONENT, MEMORY + ".LastDestinationList", False)
    await client.register(COMPONENT, MEMORY + ".LastDeparture", True)
    await client.request(COMPONENT, MEMORY + ".RequestLastDestinationList", {
        "startIndex": 0, "numElements": 20,
        "sortingAlgorithm": "BY_START_GUIDANCE_TIME_NEWEST_FIRST",
        "requestFilter": "ENTRY_AND_ROUTE", "freeTextSearchString": ""})
    message = await client.signal(MEMORY + ".LastDestinationList", lambda m: not m.get("invalid"))
    items = message["args"]["destinationMemoryItemList"]["itemList"]
    print("last destinations (%d):" % len(items), flush=True)
    for item in items:
        name = (item["route"] if item["idElement"]["type"] == "ROUTE" else
                item["entry"]["destination"])["name"]
        print("  %#x %s %s" % (item["idElement"]["id"], item["idElement"]["type"], name),
              flush=True)
    await client.request(COMPONENT, MEMORY + ".RequestLastDeparture")
    message = await client.signal(MEMORY + ".LastDeparture", lambda m: not m.get("invalid"))
    departure = message["args"]["departureInfo"]
    # The BL's positions lie on its grid of 360/2^32 degree: six decimals show them.
    print("last departure: %s %.6f %.6f" % (departure["name"], departure["latitude"],
                                            departure["longitude"]), flush=True)


async def entry_sounds(client):
    await client.register(COMPONENT, MEMORY + ".AddressbookMediaPath", True)
    message = await client.signal(MEMORY + ".AddressbookMediaPath", lambda m: not m.get("invalid"))
    sounds = message["args"]["addressbookMediaPathEntry"]
    print("entry sounds (%d):" % len(sounds), flush=True)
    for sound in sounds:
        print("  %s %s" % (sound["sound"], sound["addressbookMediaPath"]), flush=True)


# Where an entry goes when the book is empty: Munich's centre.
FIRST_ENTRY = [48.137154, 11.576124]


def place_of(info, where):
    """The name and address an HMI shows for the place at the coordinate: its street and city
    as the map knows them, or the coordinate itself where the map has no address."""
    street = " ".join(info.get(k) for k in ("currentStreet", "currentHouseNumber") if info.get(k))
    parts = [street] + [info.get(k) for k in ("currentCity", "currentState", "currentCountry")]
    address = ", ".join(p for p in parts if p)
    name = ", ".join(p for p in parts[:2] if p)
    if not name:
        name = address = "%.5f, %.5f" % (where[0], where[1])
    return name, address


async def add_entry(client, where, entries):
    """An entry stored at the coordinates, as an HMI stores a place: its address looked up
    (RequestAddressWithGeoCoordinates), the place with that name made the location input's
    current location (SetLocationWithExternalLocation), then StoreEntryA; the book with it."""
    for signal in ("CurrentLocationString", "LocationDetails", "AddressFromGeoCoordinates"):
        await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
    coordinate = {"latitude": where[0], "longitude": where[1]}
    client.drop(LOCATION_INPUT + ".AddressFromGeoCoordinates")
    await client.request(COMPONENT, LOCATION_INPUT + ".RequestAddressWithGeoCoordinates",
                         {"coordinate": coordinate})
    info = (await client.signal(LOCATION_INPUT + ".AddressFromGeoCoordinates"))\
        .get("args", {}).get("addressInfo", {})
    name, address = place_of(info, where)
    await set_current_location(client, COMPONENT, LOCATION_INPUT + ".SetLocationWithExternalLocation",
                               {"externalLocation": external_location(name, where[0], where[1],
                                                                      address)})
    await client.register(COMPONENT, MEMORY + ".StoreEntryStatus", False)
    client.drop(MEMORY + ".StoreEntryStatus")
    client.drop(MEMORY + ".EntryList")
    await client.request(COMPONENT, MEMORY + ".StoreEntryA", {"category": "ADDRESS_BOOK"})
    status = (await client.signal(MEMORY + ".StoreEntryStatus"))["args"][
        "destinationMemoryStoreEntryStatus"]
    if status.get("storeEntryStatus") != "STATUS_OK":
        raise Failure("the entry was not stored: %s" % status.get("storeEntryStatus"))
    stored = status["storedEntryId"]
    # The same place again is the entry the book holds already: nothing is added, no list
    # pushed.
    if any(e["id"] == stored for e in entries):
        print("stored already: %#x (the book holds that place)" % stored, flush=True)
        expected = len(entries)
    else:
        print("stored: %#x %s" % (stored, name), flush=True)
        expected = len(entries) + 1
        # The BL reads the book again after a store and pushes it newest first; the window
        # sorted by name is asked for once that push holds the new entry.
        await client.signal(MEMORY + ".EntryList", favourites_where(
            lambda es: any(e["id"] == stored for e in es)))
    now = await entry_list(client, "ADDRESS_BOOK", "STORAGEID_FAVOURITE",
                           "ALPHABETICAL_BY_NAME_ASC")
    if len(now) != expected or not any(e["id"] == stored for e in now):
        raise Failure("the address book holds %d entries, not %d with %#x"
                      % (len(now), expected, stored))
    return now


async def addressbook(client, remove_first, change, store_home, last=False, sounds=False,
                      sound="NONE", add=None):
    if sounds:
        await entry_sounds(client)
    await client.register(COMPONENT, MEMORY + ".EntryList", False)
    entries = await entry_list(client, "ADDRESS_BOOK", "STORAGEID_FAVOURITE",
                               "ALPHABETICAL_BY_NAME_ASC")
    show("address book", entries)
    # An empty book gets an entry unless only the history or the sounds were asked for.
    changing = change or remove_first or store_home or not (last or sounds)
    if add or (not entries and changing):
        if not add:
            print("the address book is empty: an entry stored first (--add LAT LON)", flush=True)
        entries = await add_entry(client, add or FIRST_ENTRY, entries)
        show("address book", entries)
    names = [e["destination"]["name"] for e in entries]
    if names != sorted(names, key=str.lower):
        raise Failure("the address book is not sorted by name")
    show("home", await entry_list(client, "HOME", "STORAGEID_HOME", "UNSORTED"))
    if store_home and entries:
        await client.register(COMPONENT, MEMORY + ".StoreEntryStatus", False)
        await client.request(COMPONENT, MEMORY + ".StoreEntryB",
                             {"entryId": entries[0]["id"], "category": "HOME"})
        status = await client.signal(MEMORY + ".StoreEntryStatus", lambda m: m.get("args", {})
                                     .get("destinationMemoryStoreEntryStatus", {})
                                     .get("storeEntryStatus") == "STATUS_OK")
        stored = status["args"]["destinationMemoryStoreEntryStatus"]["storedEntryId"]
        print("stored as home: %s %#x" % (entries[0]["destination"]["name"], stored), flush=True)
    if change and entries:
        await change_last(client, entries, sound)
    if remove_first and entries:
        # A removal pushes the memory's counts, not the list: the book is asked for again once
        # the count has dropped.
        await removed_one(client, "numberOfAddressbookEntries", "RemoveEntry",
                          {"entryId": [entries[0]["id"]]})
        left = await entry_list(client, "ADDRESS_BOOK", "STORAGEID_FAVOURITE",
                                "ALPHABETICAL_BY_NAME_ASC")
        if any(e["id"] == entries[0]["id"] for e in left):
            raise Failure("the address book still holds %#x after its removal" % entries[0]["id"])
        print("removed:", entries[0]["destination"]["name"], flush=True)
        show("address book", left)
    if last:
        await last_destinations(client)


def routes_in(message):
    return message["args"]["destinationMemoryRouteList"]["routeList"]


def show_routes(routes):
    print("stored routes (%d):" % len(routes), flush=True)
    for stored in routes:
        print("  %#x %s (%d waypoints)" % (stored["id"], stored["name"], len(stored["waypointList"])),
              flush=True)


async def stored_routes(client):
    """The stored routes by name, as the StoredRoutes signal brings them."""
    # A list pushed before the request (a removal's) is not the one asked for.
    client.drop(MEMORY + ".StoredRoutes")
    await client.request(COMPONENT, MEMORY + ".RequestStoredRoutes", {
        "startIndex": 0, "numElements": 20, "sortingAlgorithm": "ALPHABETICAL_BY_NAME_ASC",
        "freeTextSearchString": ""})
    return routes_in(await client.signal(MEMORY + ".StoredRoutes", lambda m: not m.get("invalid")))


async def calculate_stored(client, route_id, name):
    """The stored route calculated again (StartStoredRouteCalculationWithDestinationMemoryId),
    up to COMPLETED."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "WaypointInfos"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await client.request(COMPONENT, ROUTING + ".StartStoredRouteCalculationWithDestinationMemoryId",
                         {"routeId": route_id, "numberOfWaypointsToSkip": 0})
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
    info = calculation_info(await client.signal(ROUTING + ".RouteCalculationInfo"))
    print("calculated again: %s %s %s" % (name, calculation_status(final), info), flush=True)
    if calculation_status(final) != "COMPLETED" or info != "ROUTE_AVAILABLE":
        raise Failure("the stored route was not calculated")


# The name a route gets when there is none stored and none was named.
FIRST_ROUTE = "Example route"


async def routes(client, store, destination, calculate_first, delete_first, calculate_stored_now=False):
    await client.register(COMPONENT, MEMORY + ".StoredRoutes", False)
    if store is None and not (calculate_first or delete_first) and not await stored_routes(client):
        # Nothing stored: one route stored and calculated again, as --store would.
        print("no stored routes: one stored first (--store NAME)", flush=True)
        store, calculate_stored_now = FIRST_ROUTE, True
    if store is not None:
        for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
            await client.register(COMPONENT, ROUTING + "." + signal, False)
        status, info = await calculate(client, "destination", destination[0], destination[1])
        if status != "COMPLETED" or info != "ROUTE_AVAILABLE":
            raise Failure("the route was not calculated: %s %s" % (status, info))
        await client.register(COMPONENT, MEMORY + ".StoredRouteStatus", False)
        await client.request(COMPONENT, MEMORY + ".StoreRouteA", {"name": store})
        stored = (await client.signal(MEMORY + ".StoredRouteStatus"))["args"][
            "destinationMemoryStoreRouteStatus"]
        if stored["storeRouteStatus"] != "OK":
            raise Failure("the route was not stored: %s" % stored["storeRouteStatus"])
        print("stored: %s %#x" % (store, stored["storedRouteId"]), flush=True)
        if calculate_stored_now:
            # At once, before the stored routes are listed.
            await calculate_stored(client, stored["storedRouteId"], store)
    listed = await stored_routes(client)
    show_routes(listed)
    if calculate_first and listed:
        await calculate_stored(client, listed[0]["id"], listed[0]["name"])
    if delete_first and listed:
        await removed_one(client, "numberOfRoutes", "RemoveRoute", {"routeId": listed[0]["id"]})
        left = await stored_routes(client)
        if any(r["id"] == listed[0]["id"] for r in left):
            raise Failure("the stored routes still hold %#x after its removal" % listed[0]["id"])
        print("removed:", listed[0]["name"], flush=True)
        show_routes(left)


def add_addressbook(sub):
    book = sub.add_parser("addressbook", help="the address book and home entries, changed")
    add_switches(book, "--remove-first", "--change-last", "--store-home", "--last", "--sounds")
    book.add_argument("--sound", default="NONE", help="the sound --change-last gives the entry")
    add_place(book, "--add", help="store an entry at these coordinates first")
    book.set_defaults(run=lambda client, options: addressbook(
        client, options.remove_first, options.change_last, options.store_home, options.last,
        options.sounds, options.sound, options.add))


def add_routes(sub):
    remembered = sub.add_parser("routes", help="stored routes: store, list, calculate, delete")
    remembered.add_argument("--store", metavar="NAME")
    add_place(remembered, "--to", [48.2, 11.65])
    add_switches(remembered, "--calculate-first", "--delete-first",
                 ("--calculate-stored", "with --store: calculate the route just stored at once"))
    remembered.set_defaults(run=lambda client, options: routes(
        client, options.store, options.to, options.calculate_first, options.delete_first,
        options.calculate_stored))
