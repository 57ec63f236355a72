#!/usr/bin/python3
"""The settings lists a user fills an entry at a time hold no more than a read of their file
keeps ([bounds] list_entries): each list is filled to the bound over JSON, one more entry is
refused with an error answer and a WARN line naming the bound, and after a restart of the host
every entry stored is there again. One host per list, each with a bound that list reaches.

    host_list_bounds.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import kill_host, read_log, start_host, stop_host  # noqa: E402

CLIENT = os.path.dirname(os.path.abspath(sys.argv[3])) if len(sys.argv) > 3 else "."
sys.path.insert(0, CLIENT)
from hmi.interfaces import MAP, POI, ROUTING  # noqa: E402
from hmi.maps import main_view_scales, set_main_view  # noqa: E402
from hmi.session import COMPONENT, Failure, connect  # noqa: E402
from hmi.startup import bring_up  # noqa: E402


async def newest(client, name):
    """The signal's newest value: the one sent at sign-in the first time, the newest received
    since then later."""
    if (COMPONENT, name) not in client.registered:
        await client.register(COMPONENT, name, True)
        await client.signal(name, lambda m: not m.get("invalid"))
    return client.newest(name)["args"]


async def route_areas(client):
    return [a["avoidAreaName"] for a in (await newest(client, ROUTING + ".AvoidAreaInfos"))[
        "avoidAreaInfos"]]


async def add_route_area(client, number):
    name = "area %d" % number
    await client.request(COMPONENT, ROUTING + ".AddAvoidAreaA", {
        "avoidAreaName": name, "centerGeoCoordinate": {"latitude": 48.1 + number / 100.0,
                                                       "longitude": 11.5},
        "avoidAreaSize": "MEDIUM", "avoidAreaMapScale": 0, "edgeLength": 500,
        "avoidAreaOptions": "NONE"})
    # Listed once the engine has blocked it.
    await client.signal(ROUTING + ".AvoidAreaInfos", lambda m: any(
        a.get("avoidAreaName") == name for a in m.get("args", {}).get("avoidAreaInfos", [])))


async def map_areas(client):
    _, reply = await client.request(COMPONENT, MAP + ".GetAvoidArea")
    return [a["name"] for a in reply["args"]["AvoidAreaDetailInfoList"]]


async def add_map_area(client, number):
    await client.request(COMPONENT, MAP + ".AddAvoidArea", {
        "MapViewId": "PRIMARY", "From": {"xPos": 100, "yPos": 200},
        "To": {"xPos": 300, "yPos": 200}, "Name": "map area %d" % number, "Address": ""})


# The POI categories the map shows from the start take four places of the list.
CATEGORIES = ["HOSPITAL", "BANK", "PHARMACY"]


async def categories(client):
    return (await newest(client, MAP + ".MapIconSettings"))["mapIconSettings"][
        "enabledMapPOICategories"]


async def add_category(client, number):
    category = CATEGORIES[number]
    await client.request(COMPONENT, MAP + ".AddPOICategroyId",
                         {"MapViewId": "PRIMARY", "CategroyId": category})
    await client.signal(MAP + ".MapIconSettings", lambda m: category in m.get("args", {}).get(
        "mapIconSettings", {}).get("enabledMapPOICategories", []))


# The contexts a POI input names; each stores its own shortcuts.
CONTEXTS = [("GUI", "NAVTGATION"), ("SDS", "NAVTGATION"), ("GUI", "SXM")]


async def search_petrol(client, context):
    await client.register(COMPONENT, POI + ".PoiEntries", False)
    client.drop(POI + ".PoiEntries")
    await client.request(COMPONENT, POI + ".StartPoiInputWithPredefinedCategory", {
        "predefinedPoiCategory": "PETROL_STATION",
        "searchScope": {"type": "AROUND_CURRENT_VEHICLE_POSITION", "waypointIndex": 0,
                        "searchRadius": "DEFAULT_AREA"},
        "searchSource": "OFFLINE", "poiCategoryFilter": "NO_FILTER",
        "context": {"hmiContext": context[0], "appId": context[1], "inputInstanceNumber": 0}})
    await client.signal(POI + ".PoiEntries", lambda m: m.get("args", {}).get(
        "locationInfos", {}).get("isSearchFinish"))


async def shortcut_contexts(client):
    """The contexts whose first shortcut is the petrol station stored: the factory one is not."""
    stored = []
    name = POI + ".PoiShortcutCategoryInfos"
    for context in CONTEXTS:
        await newest(client, name)
        await search_petrol(client, context)
        # A start in another context has published that context's shortcuts by its answer.
        value = await client.signal(name, lambda m: not m.get("invalid") and m["args"]["context"][
            "hmiContext"] == context[0] and m["args"]["context"]["appId"] == context[1]) \
            if client.newest(name)["args"]["context"]["hmiContext"] != context[0] or \
            client.newest(name)["args"]["context"]["appId"] != context[1] else client.newest(name)
        shortcuts = value["args"]["locationCategoryInfos"]["locationCategoryInfos"]
        if shortcuts and shortcuts[0]["categoryName"] == "Petrol station":
            stored.append("%s/%s" % context)
    return stored


async def store_shortcut(client, number):
    await search_petrol(client, CONTEXTS[number])
    await client.request(COMPONENT, POI + ".StoreCurrentPoiCategoryAsShortcut", {"shortCutNum": 0})


async def show_main_view(client):
    await set_main_view(client, "CARSOR")
    await main_view_scales(client)


async def nothing(client):
    pass


# name, bound, what is needed first, what the list holds, one entry added, the WARN line, and
# the settings and list a read that left some of it out would name.
ROWS = [
    ("route avoid areas", 3, nothing, route_areas, add_route_area,
     "addAvoidArea: refused, 3 avoid areas are stored, as many as [bounds] list_entries keeps",
     ("bl_mgr_route_settings", "avoid areas: the first")),
    ("map avoid areas", 3, show_main_view, map_areas, add_map_area,
     "AddAvoidArea: refused, 3 avoid areas are stored or being added, as many as [bounds] "
     "list_entries keeps", ("bl_mgr_map_settings", "avoid areas: the first")),
    ("map POI categories", 6, nothing, categories, add_category,
     "AddPOICategroyId: refused, 6 POI categories are stored, as many as [bounds] list_entries "
     "keeps", ("bl_mgr_map_settings", "POI categories: the first")),
    ("POI shortcut contexts", 2, nothing, shortcut_contexts, store_shortcut,
     "StoreCurrentPoiCategoryAsShortcut: refused, the shortcuts of 2 contexts are stored, as many "
     "as [bounds] list_entries keeps", ("bl_mgr_poi_settings", "POI shortcut contexts: the first")),
]


async def fill(port, prepare, held, add, bound):
    """The list filled to the bound; whether one more was refused; what it holds."""
    async with connect("127.0.0.1", port, timeout=60) as client:
        await bring_up(client)
        await prepare(client)
        number = 0
        while len(await held(client)) < bound:
            await add(client, number)
            number += 1
        try:
            await add(client, number)
            refused = False
        except Failure:
            refused = True
        return refused, await held(client)


async def listed(port, prepare, held):
    async with connect("127.0.0.1", port, timeout=60) as client:
        await bring_up(client)
        await prepare(client)
        return await held(client)


def run_host(host, config, state, bound, body):
    """One host on the state folder with the bound; the body's result and the host's log."""
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p,
                       "--bounds.list_entries=%d" % bound], log, environment)
        try:
            result = asyncio.run(body(port))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
        return result, read_log(log)


def main():
    host, config = sys.argv[1:3]
    failures = []
    for name, bound, prepare, held, add, warning, (settings, list_left_out) in ROWS:
        with tempfile.TemporaryDirectory() as state:
            (refused, filled), log = run_host(host, config, state, bound,
                                              lambda port: fill(port, prepare, held, add, bound))
            again, second = run_host(host, config, state, bound,
                                     lambda port: listed(port, prepare, held))
        if not refused:
            failures.append("%s: an entry beyond the %d stored was taken" % (name, bound))
        if warning not in log:
            failures.append("%s: no WARN line %r" % (name, warning))
        if len(filled) != bound or again != filled:
            failures.append("%s: %r stored, %r read after the restart" % (name, filled, again))
        # A small bound may cut other lists (the shipped POI categories, vehicle profiles).
        cut = [line for line in second.splitlines()
               if "settings %s read in part" % settings in line and list_left_out in line]
        if cut:
            failures.append("%s: the restart left entries out: %s" % (name, cut))
        print("%s: %d stored, one more refused, all %d read again" % (name, bound, len(again)),
              flush=True)
    if failures:
        raise SystemExit("\n".join(failures))


if __name__ == "__main__":
    main()
