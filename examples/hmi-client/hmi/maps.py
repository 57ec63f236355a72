"""Map: the main map view, picking in it, icons, tracking dots, routes and avoid areas drawn,
moved by the HMI and by touch.

    hmi_client.py --port 22529 map [--show]
                                            the main map view: shown following the vehicle,
                                            zoomed out two steps, turned heading up in 3D, set
                                            free and linked again, split screen; each attribute's
                                            new value as the view publishes it; --show only shows
                                            the view and prints its representation and scale
    hmi_client.py --port 22529 map-icons [--address-book 2]
                                            places shown in the main view with numbered icons
                                            (and the first entries of the address book listed),
                                            drawn again at night; the hospitals' POI category
                                            switched on and off; a geo fence shown and gone
                                            once the view follows the vehicle again (drawn in
                                            the file QZ_MAP_JOURNAL names)
    hmi_client.py --port 22529 map-track
                                            the main view's tracking-dot settings as published,
                                            then every dot deleted
    hmi_client.py --port 22529 map-route [--to 48.2 11.65] [--avoid-area NAME 48.15 11.6 1000]
                                            the main view prepared for a route overview while a
                                            route is calculated, then its overview, the route
                                            shown there without alternatives; an avoid area
                                            added and deleted again (the stand-in engine appends
                                            what the views draw to the file QZ_MAP_JOURNAL names)
    hmi_client.py --port 22529 map-avoid [--preview 48.14 11.58 1000] [--add NAME 100 350]
                                   [--edit-to 500] [--delete NAME]
                                            the driver's own avoid areas in the main view: a
                                            preview square around a centre shown and removed;
                                            an area added from the overlay's pixel extent (from
                                            x to x), widened to a new extent, hidden and shown;
                                            the stored areas listed; one deleted by its name
    hmi_client.py --port 22529 map-move
                                            the main view moved by the HMI: centred on a place,
                                            then on a screen point, scrolled to a point, flicked
                                            until it finishes, the cross-hair switched on and off;
                                            after each move the geo position of the view's middle
                                            (TransformViewPositions) and how it changed
    hmi_client.py --port 22529 map-touch [--wait 30] [--requests FILE]
                                            the main view moved by touch: it lets the finger move
                                            the map and report taps (ConfigureTouch), prints
                                            "touch ready", then the first tap it reports with its
                                            screen point, and how far the map moved once a drag
                                            panned it (the touches come from the map window; the
                                            stand-in reads them from the file QZ_TOUCH_REQUESTS
                                            names, one a line: "main begin|update|end WAIT_MS
                                            [X,Y ...]", fingers in fractions of the window); with
                                            that file (--requests, or QZ_TOUCH_REQUESTS here too)
                                            the client writes a tap and a drag there itself
"""

import argparse
import asyncio
import os
import sys

from .session import COMPONENT, Failure, Needs, Timeout
from .interfaces import LIFECYCLE, MAP, ROUTING
from .routing import avoid_areas, calculate, start_guidance
from .arguments import add_place, add_switches, append_request, host_lacks, request_file


def main_view(message):
    return message.get("args", {}).get("mapViewId") == "PRIMARY" and not message.get("invalid")


async def map_value(client, signal, accept=lambda args: True):
    """The next value of the main view's signal that accept() likes; its "args"."""
    message = await client.signal(MAP + "." + signal,
                                  lambda m: main_view(m) and accept(m.get("args", {})))
    return message["args"]


async def set_main_view(client, camera_mode):
    """The primary view on the primary screen, 800 x 480, in the camera mode, no view options."""
    area = {"left": 0, "top": 0, "width": 800, "height": 480}
    options = {"trafficFlowDisplayLimit": "UPPER_TRAFFIC_FLOW_DISPLAY_LIMIT__DISABLED",
               "trafficFlowDisplayLimitValid": False}
    for flag in ("areWeatherIconsVisible", "areSpeedCamsVisible", "areTrafficIconsVisible",
                 "arePoiIconsVisible", "areAddressbookIconsVisible"):
        options.update({flag: False, flag + "Valid": False})
    await client.request(COMPONENT, MAP + ".SetMapCameraAndViewModes", {"viewModeConfiguration": [
        {"mapViewId": "PRIMARY", "screenId": "PRIMARY", "mapCameraMode": camera_mode,
         "viewDimensions": area, "activeAreaDimensions": area, "viewModeOptions": options,
         "viewModeOptionsValid": False}]})


async def map_pictures(client):
    """Street-level pictures and satellite images in the main view, each prepared, shown and
    cancelled; prints the image status each one reached."""
    where = {"latitude": 48.137154, "longitude": 11.576124}
    for signal in ("PrepareStreetViewStatusInfo", "PrepareSatelliteViewInfo"):
        await client.register(COMPONENT, MAP + "." + signal, False)

    def status_is(key, wanted):
        return lambda m: m.get("args", {}).get(key, {}).get("onlineImageStatus") == wanted

    await set_main_view(client, "STREET_VIEW")
    await client.request(COMPONENT, MAP + ".PrepareStreetView", {
        "desiredWidthInPixels": 800, "desiredHeightInPixels": 480, "geoCoordinate": where,
        "address": "", "addressValid": False})
    await client.signal(MAP + ".PrepareStreetViewStatusInfo",
                        status_is("prepareStreetViewStatusInfo", "COMPLETE"))
    print("PrepareStreetViewStatusInfo: COMPLETE", flush=True)
    await client.request(COMPONENT, MAP + ".ShowStreetViewImagesInMap", {
        "mapViewId": "PRIMARY", "geoCoordinate": where, "address": "", "addressValid": False})
    await client.request(COMPONENT, MAP + ".StreetViewMove", {
        "MapViewId": "PRIMARY", "ArrowDirection": "RIGHT"})
    await client.request(COMPONENT, MAP + ".StreetViewTranslate", {
        "MapViewId": "PRIMARY", "Rotation": 45.0})
    await client.request(COMPONENT, MAP + ".CancelPrepareStreetView")
    print("street view walked, turned and cancelled", flush=True)

    await client.request(COMPONENT, MAP + ".PrepareSatelliteView", {
        "desiredWidthInPixels": 800, "desiredHeightInPixels": 480, "geoCoordinate": where,
        "mapScales": [5]})
    await set_main_view(client, "SATELLITE_VIEW")
    await client.request(COMPONENT, MAP + ".ShowSatelliteImagesInMap", {
        "mapViewId": "PRIMARY", "geoCoordinate": where, "mapScale": 5})
    await client.signal(MAP + ".PrepareSatelliteViewInfo",
                        status_is("prepareSatelliteViewInfo", "COMPLETE"))
    print("PrepareSatelliteViewInfo: COMPLETE", flush=True)
    await client.request(COMPONENT, MAP + ".CancelPrepareSatelliteView")
    await set_main_view(client, "CARSOR")
    print("satellite view cancelled", flush=True)


async def map_view(client, show):
    signals = ("MapScaleId", "MapCameraInfos", "MapCameraModeInfo", "LinkedMode",
               "MapRepresentationInfo", "MapScreenModeChange", "MapSettingsChanged")
    for signal in signals:
        await client.register(COMPONENT, MAP + "." + signal, False)
    await set_main_view(client, "CARSOR")
    if show:
        # Following the vehicle, the view takes the stored representation; the camera
        # answers with the scale it stands at.
        shown = await map_value(client, "MapRepresentationInfo")
        representation = shown["mapRepresentationInfo"]["mapRepresentation"]
        print("representation: %s %s" % (representation["mapOrientation"],
                                         representation["mapPitch"]), flush=True)
        loop = asyncio.get_running_loop()
        deadline = loop.time() + client.timeout
        while True:
            _, reply = await client.request(COMPONENT, MAP + ".GetMapCameraInfos",
                                            {"MapViewId": "PRIMARY"})
            scale = reply.get("args", {}).get("mapCameraInfos", {}).get("formattedMapScale")
            if scale or loop.time() > deadline:
                break
            await asyncio.sleep(0.1)
        print("scale: %s" % scale, flush=True)
        return
    mode = await map_value(client, "MapCameraModeInfo",
                           lambda a: a["mapCameraModeInfo"]["mapCameraMode"] == "CARSOR")
    print("MapCameraModeInfo:", mode["mapCameraModeInfo"]["mapCameraMode"], flush=True)

    # Answered once the engine has the new scale; the view's values follow the answer.
    await client.request(COMPONENT, MAP + ".ZoomOutStep", {
        "mapViewId": "PRIMARY", "stepCount": 2, "zoomType": "ON_NOMINALSCALE_VALUES",
        "cameraAnimation": "IMMEDIATE"})
    client.drop(MAP + ".MapScaleId")
    client.drop(MAP + ".MapCameraInfos")
    scale = await map_value(client, "MapScaleId")
    infos = await map_value(client, "MapCameraInfos")
    print("MapScaleId: %d, scale: %s" % (scale["mapScaleId"],
                                         infos["mapCameraInfos"]["formattedMapScale"]), flush=True)

    await client.request(COMPONENT, MAP + ".SetMapRepresentation", {
        "mapViewId": "PRIMARY", "cameraAnimation": "IMMEDIATE",
        "mapRepresentation": {"mapOrientation": "HEAD_UP", "mapPitch": "_3D"}})
    shown = await map_value(client, "MapRepresentationInfo", lambda a: a["mapRepresentationInfo"][
        "mapRepresentation"]["mapOrientation"] == "HEAD_UP")
    representation = shown["mapRepresentationInfo"]["mapRepresentation"]
    print("MapRepresentationInfo: %s %s" % (representation["mapOrientation"],
                                            representation["mapPitch"]), flush=True)

    await client.request(COMPONENT, MAP + ".SwitchToFreeMode", {
        "mapViewId": "PRIMARY", "cameraConfiguration": "CURRENT"})
    mode = await map_value(client, "MapCameraModeInfo",
                           lambda a: a["mapCameraModeInfo"]["mapCameraMode"] == "FREE")
    linked = await map_value(client, "LinkedMode", lambda a: not a["isInLinkedMode"])
    print("MapCameraModeInfo: %s, linked: %s" % (mode["mapCameraModeInfo"]["mapCameraMode"],
                                                 linked["isInLinkedMode"]), flush=True)
    await client.request(COMPONENT, MAP + ".SwitchToLinkedMode", {
        "mapViewId": "PRIMARY", "cameraAnimation": "IMMEDIATE"})
    linked = await map_value(client, "LinkedMode", lambda a: a["isInLinkedMode"])
    print("LinkedMode: linked: %s" % linked["isInLinkedMode"], flush=True)

    await client.request(COMPONENT, MAP + ".SetMapScreenMode", {
        "MapViewId": "PRIMARY", "MapScreenMode": "DOUBLE"})
    screen = await client.signal(MAP + ".MapScreenModeChange",
                                 lambda m: m.get("args", {}).get("MapScreenMode") == "DOUBLE")
    print("MapScreenModeChange:", screen["args"]["MapScreenMode"], flush=True)
    # Back to one view: the BL tells only a change, and the next run splits the view again.
    await client.request(COMPONENT, MAP + ".SetMapScreenMode", {
        "MapViewId": "PRIMARY", "MapScreenMode": "SINGLE"})
    screen = await client.signal(MAP + ".MapScreenModeChange",
                                 lambda m: m.get("args", {}).get("MapScreenMode") == "SINGLE")
    print("MapScreenModeChange:", screen["args"]["MapScreenMode"], flush=True)


async def map_pick_at(client, x, y):
    """PickInMap at a pixel of the main view; the picking results that follow."""
    client.drop(MAP + ".PickingResults")
    await client.request(COMPONENT, MAP + ".PickInMap", {
        "mapViewId": "PRIMARY", "posX": x, "posY": y,
        "pickingResultFilter": {"pickingResultType": [], "filterType": "ALL"},
        "pickingResultFilterValid": False})
    picked = await map_value(client, "PickingResults",
                             lambda a: a["pickingResults"]["pickingResultList"])
    return picked["pickingResults"]


def print_pick(results):
    where = results["pickedGeoCoordinate"]
    print("picked at %.5f %.5f: %d results" % (where["latitude"], where["longitude"],
                                               len(results["pickingResultList"])), flush=True)
    if results.get("airDistanceValid"):
        print("air distance from the vehicle: %s, %s" % (results.get("airDistance"),
                                                        results.get("direction")), flush=True)
    for result in results["pickingResultList"]:
        details = []
        for detail in result.get("pickingResultDetailData", {}).values():
            for line in detail.get("locationDetailInfos", {}).get("locationDetails", []):
                details.append("%s=%s" % (line["typeName"], line["content"]))
            # Traffic messages and parkings: what the headline leaves out.
            if detail.get("descriptionValid"):
                details.append("description=%s" % detail.get("description"))
            if detail.get("destinationNumberValid"):
                details.append("number=%d, segment=%d" % (detail.get("destinationNumber"),
                                                          detail.get("routeSegmentId")))
        print("  %s: %s%s" % (result["elementType"], result.get("title", ""),
                              " (%s)" % "; ".join(details) if details else ""), flush=True)


async def map_pick(client, icon, refused):
    """Picks at the main view's centre, pans the map by a touch drag and picks again, asks
    for the details; shows an icon file and is refused another."""
    for signal in ("PickingResults", "PickingResultDetails", "MapCameraModeInfo"):
        await client.register(COMPONENT, MAP + "." + signal, False)
    await set_main_view(client, "CARSOR")
    before = await map_pick_at(client, 400, 240)
    print_pick(before)

    # The HMI's own drag: 160 pixels to the right in two steps.
    await client.request(COMPONENT, MAP + ".StartMapTranslation",
                         {"mapViewId": "PRIMARY", "posX": 400, "posY": 240})
    for x in (480, 560):
        await client.request(COMPONENT, MAP + ".TranslateMapRelative", {
            "mapViewId": "PRIMARY", "posX": x, "posY": 240, "Rotation": 0.0, "ScaleFactor": 1.0})
    await client.request(COMPONENT, MAP + ".FinishMapTranslation", {"mapViewId": "PRIMARY"})
    after = await map_pick_at(client, 400, 240)
    print_pick(after)
    moved = before["pickedGeoCoordinate"]["longitude"] - after["pickedGeoCoordinate"]["longitude"]
    print("panned: %s by %.5f degrees" % ("west" if moved > 0 else "not west", moved), flush=True)

    client.drop(MAP + ".PickingResultDetails")
    await client.request(COMPONENT, MAP + ".RequestPickingDetails", {
        "mapViewId": "PRIMARY", "elementsListForDetails": after["pickingResultList"][:1]})
    details = await map_value(client, "PickingResultDetails",
                              lambda a: a["pickingResults"]["pickingResultList"])
    print("details: %d results" % len(details["pickingResults"]["pickingResultList"]), flush=True)
    await client.request(COMPONENT, MAP + ".ReleasePickInMap", {"mapViewId": "PRIMARY"})

    where = after["pickedGeoCoordinate"]
    if icon:
        await client.request(COMPONENT, MAP + ".ShowIconWithPath",
                             {"MapViewId": "PRIMARY", "geoCoordinate": where, "path": icon})
        print("icon shown: %s" % icon, flush=True)
    if refused:
        try:
            await client.request(COMPONENT, MAP + ".ShowIconWithPath",
                                 {"MapViewId": "PRIMARY", "geoCoordinate": where, "path": refused})
            print("icon shown: %s" % refused, flush=True)
        except Failure:
            print("icon refused: %s" % refused, flush=True)
    await client.request(COMPONENT, MAP + ".HideIconWithPath", {"MapViewId": "PRIMARY"})


async def centre_main_view(client, latitude, longitude):
    """The main view's middle on the place, once the engine has moved its camera there."""
    await client.register(COMPONENT, MAP + ".TransformedViewPositionsInfo", False)
    await client.request(COMPONENT, MAP + ".CenterMapToGeoPosition", {
        "mapViewId": "PRIMARY", "geoCoordinate": {"latitude": latitude, "longitude": longitude},
        "mapScale": 0, "mapScaleValid": False, "cameraAnimation": "IMMEDIATE"})
    for request_id in range(1, 51):
        middle = await view_middle(client, 1000 + request_id)
        if abs(middle["latitude"] - latitude) < 1e-5 and abs(middle["longitude"] - longitude) < 1e-5:
            return
        await asyncio.sleep(0.1)
    raise Failure("the main view did not move to %.5f %.5f" % (latitude, longitude))


async def map_pick_place(client, place, destination):
    """Picks at a place in the main view (its traffic messages and parkings with their
    details); with destination, first calculates a route there and guides it, picks at the
    destination and has the picked destination highlighted."""
    for signal in ("PickingResults", "MapCameraModeInfo"):
        await client.register(COMPONENT, MAP + "." + signal, False)
    await set_main_view(client, "CARSOR")
    if destination:
        await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
        await client.register(COMPONENT, ROUTING + ".RouteCalculationInfo", False)
        await client.guidance_active()
        status, info = await calculate(client, "destination", destination[0], destination[1])
        if status != "COMPLETED":
            raise Failure("the route was not calculated: %s %s" % (status, info))
        # A guided route is shown in every camera mode, the free one of a moved map included.
        await start_guidance(client)
        place = destination
    await centre_main_view(client, place[0], place[1])
    results = await map_pick_at(client, 400, 240)
    print_pick(results)
    chosen = [r for r in results["pickingResultList"] if r["elementType"] == "DESTINATION"]
    if destination:
        await client.request(COMPONENT, MAP + ".HighlightPickingResult",
                             {"mapViewId": "PRIMARY", "pickingResultList": chosen})
        print("highlighted: %d destinations" % len(chosen), flush=True)
    await client.request(COMPONENT, MAP + ".ReleasePickInMap", {"mapViewId": "PRIMARY"})


async def map_track(client):
    """The main view's tracking dots: their settings as the map publishes them, then every dot
    deleted."""
    await client.register(COMPONENT, MAP + ".MapTrackingDotsSettings", True)
    message = await client.signal(MAP + ".MapTrackingDotsSettings", lambda m: m.get(
        "args", {}).get("mapTrackingDotsSettings"))
    settings = message["args"]["mapTrackingDotsSettings"]
    print("tracking dots: %s, %s" % (
        "shown" if settings.get("isTrackingDotDisplayOnMapEnabled") else "hidden",
        settings.get("mapTrackingDotsDistance")), flush=True)
    await client.request(COMPONENT, MAP + ".DeleteAllTrackingDots", {})
    print("tracking dots deleted", flush=True)


async def map_icons(client, address_book=0):
    """Three places in the main view with numbered icons, the second highlighted; with
    address_book, that many entries of the address book last listed as well; night comes
    (the icons are drawn again in its colours) and the view zooms in a step; the hospitals' POI
    category switched on and off; a circular geo fence, gone again once the view follows the
    vehicle."""
    await client.register(COMPONENT, MAP + ".MapIconSettings", False)
    await client.register(COMPONENT, MAP + ".MapDynamicIconSettings", True)
    standard = await client.signal(MAP + ".MapDynamicIconSettings", lambda m: m.get(
        "args", {}).get("mapDynamicIconSettings", {}).get("poiCategoryInfoList"))
    print("standard POI categories: %d" % len(
        standard["args"]["mapDynamicIconSettings"]["poiCategoryInfoList"]), flush=True)
    await set_main_view(client, "LOCATION_OVERVIEW")
    places = [{"latitude": 48.14, "longitude": 11.57}, {"latitude": 48.15, "longitude": 11.58},
              {"latitude": 48.16, "longitude": 11.59}]
    await client.request(COMPONENT, MAP + ".ShowLocationsInMapA", {
        "mapViewId": "PRIMARY", "geoCoordinates": places,
        "mapIconInfo": {"showNumberedIcons": True, "startOffset": 1, "selectedIndex": 2},
        "mapScale": 0, "mapScaleValid": False, "cameraAnimation": "IMMEDIATE"})
    print("places shown: %d, highlighted: 2" % len(places), flush=True)
    if address_book:
        # The first entries of the address book as the HMI last listed it, the first highlighted.
        await client.request(COMPONENT, MAP + ".ShowLocationsInMapB", {
            "mapViewId": "PRIMARY", "locationInputType": "ADDRESS",
            "visibleListInfo": {"startOffset": 0, "range": address_book, "selectedIndex": 0,
                                "selectedIndexValid": True, "listDisplayOption": "CURRENT_RANGE",
                                "listItemDisplayOptions": {
                                    "isListItemIndexDisplayEnabled": True,
                                    "isAdditionalAttributesDisplayEnabled": False}},
            "mapScale": 0, "mapScaleValid": False, "cameraAnimation": "IMMEDIATE"})
        print("address book entries shown: %d" % address_book, flush=True)
    await client.request(COMPONENT, LIFECYCLE + ".ConfigureLightMode", {"lightMode": "NIGHT"})
    print("light mode: NIGHT", flush=True)
    # The icons are drawn again when the engine has taken the night. A zoom step is answered
    # once the engine has the new scale, and the engine answers in order: the icons are in
    # the night's colours by then, before anything after clears them.
    await client.request(COMPONENT, MAP + ".ZoomInStep", {
        "mapViewId": "PRIMARY", "stepCount": 1, "zoomType": "ON_NOMINALSCALE_VALUES",
        "cameraAnimation": "IMMEDIATE"})
    print("zoomed in a step at night", flush=True)

    for operation, shown in (("AddPOICategroyId", True), ("DeletePOICategroyId", False)):
        client.drop(MAP + ".MapIconSettings")
        await client.request(COMPONENT, MAP + "." + operation,
                             {"MapViewId": "PRIMARY", "CategroyId": "HOSPITAL"})
        message = await client.signal(MAP + ".MapIconSettings", lambda m: (
            "HOSPITAL" in m["args"]["mapIconSettings"]["enabledMapPOICategories"]) == shown)
        print("POI categories on the map: %s" % ", ".join(
            message["args"]["mapIconSettings"]["enabledMapPOICategories"]), flush=True)

    await set_main_view(client, "GEO_FENCE")
    await client.request(COMPONENT, MAP + ".ShowGeoFenceInMap", {"mapViewId": "PRIMARY", "geoFence": {
        "geoCoordinate1": places[0], "geoCoordinate2": places[0], "geoCoordinate2Valid": False,
        "radius": 1000, "radiusValid": True, "geoFenceType": "INCLUSION"}})
    print("geo fence shown: 1000 m around %.2f %.2f" % (places[0]["latitude"],
                                                       places[0]["longitude"]), flush=True)
    await set_main_view(client, "CARSOR")
    print("following the vehicle again", flush=True)


async def map_route(client, destination, area):
    """Prepares the main view for a route overview, calculates a route meanwhile, shows the
    view as the route's overview once the route is there and shows it without alternatives;
    then adds an avoid area (name, latitude, longitude, edge) and deletes it again. What the
    map draws is the engine's to show; the stand-in journals it."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    # As an HMI does: an overview of no route is nothing to draw.
    await set_main_view(client, "PREPARE_ROUTE_OVERVIEW")
    status, info = await calculate(client, "destination", destination[0], destination[1])
    if status != "COMPLETED" or info != "ROUTE_AVAILABLE":
        raise Failure("the route was not calculated: %s %s" % (status, info))
    await set_main_view(client, "ROUTE_OVERVIEW")
    await client.request(COMPONENT, MAP + ".ShowRouteOverview", {
        "mapViewId": "PRIMARY", "showAlternatives": "NONE", "moreRouteTypesValue": "MULTIPLE",
        "destinationPreference": "CURRENT"})
    print("route overview shown", flush=True)
    if area is None:
        return
    stored = await avoid_areas(client, area)
    for entry in stored:
        if entry["avoidAreaName"] != area[0]:
            continue
        await client.request(COMPONENT, ROUTING + ".DeleteAvoidArea", {"avoidAreaId": entry["id"]})
        await client.signal(ROUTING + ".AvoidAreaInfos", lambda m: all(
            a.get("id") != entry["id"] for a in m.get("args", {}).get("avoidAreaInfos", [])))
        print("avoid area deleted: %s" % area[0], flush=True)


async def main_view_scales(client):
    """Waits until the main view knows its scales: an avoid area drawn on it is measured in
    them, and a host just started asks the engine for them only once the view is made. The
    views share one value, so the main view's is asked for again."""
    name = MAP + ".NominalScaleInfos"
    await client.register(COMPONENT, name, True)
    await client.request(COMPONENT, MAP + ".TriggerNominalScaleInfos", {"mapViewId": "PRIMARY"})
    await client.signal(name, lambda m: m.get("args", {}).get("mapViewId") == "PRIMARY" and bool(
        m["args"].get("nominalScaleInfos", {}).get("nominalScaleInfo")))


async def map_avoid(client, preview, add, edit_to, delete):
    """The driver's avoid areas in the main view: the preview (latitude, longitude, edge in
    metres) shown and removed; an area added from the overlay's extent (name, from x, to x),
    edited to a new right edge, hidden and shown again; the stored areas listed; the one with
    the name given deleted."""
    await set_main_view(client, "CARSOR")
    await main_view_scales(client)
    if preview:
        latitude, longitude, edge = float(preview[0]), float(preview[1]), int(preview[2])
        await client.request(COMPONENT, MAP + ".AddAvoidAreaPreview", {
            "mapViewId": "PRIMARY", "centerPoint": {"latitude": latitude, "longitude": longitude},
            "edgeLength": edge, "avoidAreaPreviewStyle": "DENY_FREEWAYS"})
        print("preview shown: %d m" % edge, flush=True)
        await client.request(COMPONENT, MAP + ".DeleteAvoidAreaPreview", {"mapViewId": "PRIMARY"})
        print("preview removed", flush=True)
    if add:
        name, left, right = add[0], int(add[1]), int(add[2])
        _, reply = await client.request(COMPONENT, MAP + ".AddAvoidArea", {
            "MapViewId": "PRIMARY", "From": {"xPos": left, "yPos": 200},
            "To": {"xPos": right, "yPos": 200}, "Name": name, "Address": ""})
        area = reply["args"]["AvoidAreaDetailInfo"]
        print("avoid area added: %d %s" % (area["avoidareaid"], area["name"]), flush=True)
        if edit_to is not None:
            await client.request(COMPONENT, MAP + ".EditAvoidArea", {
                "MapViewId": "PRIMARY", "AvoidAreaId": area["avoidareaid"],
                "From": {"xPos": left, "yPos": 200}, "To": {"xPos": edit_to, "yPos": 200},
                "Name": name, "Address": ""})
            print("avoid area edited: %d to %d pixels" % (area["avoidareaid"], edit_to - left),
                  flush=True)
        for operation, done in (("HideAvoidArea", "hidden"), ("ShowAvoidArea", "shown")):
            await client.request(COMPONENT, MAP + "." + operation, {
                "MapViewId": "PRIMARY", "AvoidAreaId": area["avoidareaid"]})
            print("avoid area %s: %d" % (done, area["avoidareaid"]), flush=True)
    _, reply = await client.request(COMPONENT, MAP + ".GetAvoidArea")
    areas = reply["args"]["AvoidAreaDetailInfoList"]
    print("avoid areas: %s" % (", ".join("%d %s" % (a["avoidareaid"], a["name"]) for a in areas)
                               or "none"), flush=True)
    if delete:
        ids = [a["avoidareaid"] for a in areas if a["name"] == delete]
        await client.request(COMPONENT, MAP + ".MapDeleteAvoidArea", {"AvoidAreaIdListIn": ids})
        _, reply = await client.request(COMPONENT, MAP + ".GetAvoidArea")
        if any(a["name"] == delete for a in reply["args"]["AvoidAreaDetailInfoList"]):
            raise Failure("the avoid area %s is still stored" % delete)
        print("avoid area deleted: %s" % delete, flush=True)


async def view_middle(client, request_id):
    """The geo position of the main view's middle pixel (TransformViewPositions)."""
    await client.request(COMPONENT, MAP + ".TransformViewPositions", {
        "mapViewId": "PRIMARY", "screenCoordinates": [{"xPos": 400, "yPos": 240}],
        "requestId": request_id})
    message = await client.signal(MAP + ".TransformedViewPositionsInfo", lambda m: m.get(
        "args", {}).get("transformedViewPositionsInfo", {}).get("requestId") == request_id)
    return message["args"]["transformedViewPositionsInfo"]["geoCoordinates"][0]


async def map_move(client):
    """Moves the main view as an HMI does, and after each move prints where its middle went."""
    for signal in ("TransformedViewPositionsInfo", "FlickFinish"):
        await client.register(COMPONENT, MAP + "." + signal, False)
    await set_main_view(client, "CARSOR")
    request_id = [0]

    async def moved_from(before, key):
        # The engine moves the camera after the answer: asked again until it did.
        for _ in range(50):
            request_id[0] += 1
            after = await view_middle(client, request_id[0])
            if abs(after[key] - before[key]) > 1e-6:
                return after
            await asyncio.sleep(0.1)
        raise Failure("the view's middle did not move")

    request_id[0] += 1
    start = await view_middle(client, request_id[0])
    await client.request(COMPONENT, MAP + ".CenterMapToGeoPosition", {
        "mapViewId": "PRIMARY", "geoCoordinate": {"latitude": 48.2, "longitude": 11.6},
        "mapScale": 0, "mapScaleValid": False, "cameraAnimation": "IMMEDIATE"})
    here = await moved_from(start, "longitude")
    print("centred on %.5f %.5f" % (here["latitude"], here["longitude"]), flush=True)
    await client.request(COMPONENT, MAP + ".CenterMapToViewCoordinate", {
        "mapViewId": "PRIMARY", "posX": 600, "posY": 240, "cameraAnimation": "IMMEDIATE"})
    there = await moved_from(here, "longitude")
    print("centred on a point right of the middle: %s" % (
        "east" if there["longitude"] > here["longitude"] else "west"), flush=True)
    await client.request(COMPONENT, MAP + ".ScrollToPoint",
                         {"mapViewId": "PRIMARY", "posX": 400, "posY": 140})
    scrolled = await moved_from(there, "latitude")
    print("scrolled to a point above the middle: %s" % (
        "north" if scrolled["latitude"] > there["latitude"] else "south"), flush=True)
    client.drop(MAP + ".FlickFinish")
    await client.request(COMPONENT, MAP + ".StartFlick", {
        "mapViewId": "PRIMARY", "FlickDeceleration": 0.5, "HorizontalVelocity": 300.0,
        "VerticalVelocity": 0.0})
    await map_value(client, "FlickFinish")
    print("flick finished", flush=True)
    for visibility in ("ON", "OFF"):
        await client.request(COMPONENT, MAP + ".ConfigureCrossHair",
                             {"mapViewId": "PRIMARY", "crossHairVisibility": visibility})
        print("cross-hair %s" % visibility.lower(), flush=True)


# What the client touches itself when it has the window's touch file: a tap above the middle,
# then a drag to the right.
TOUCHES = ["main begin 0 0.5,0.25", "main end 120", "main begin 700 0.5,0.5",
           "main update 100 0.55,0.5", "main update 100 0.6,0.5", "main update 100 0.7,0.5",
           "main end 100"]
TOUCH_NEEDS = ("the host started with QZ_TOUCH_REQUESTS=FILE in its environment (the stand-in "
               "window manager reads its touches there, one a line: \"main begin|update|end "
               "WAIT_MS [X,Y ...]\"), and the same FILE here (QZ_TOUCH_REQUESTS or --requests "
               "FILE): the client then writes a tap and a drag there itself")


async def map_touch(client, wait, requests=None):
    """Lets the main view follow the finger and report taps; prints the first tap the view
    reports and, once a drag has panned the map, how far its centre moved. With the window's
    touch file the client writes the tap and the drag itself; without one it says at once that
    it waits for a touch from elsewhere."""
    if not requests and host_lacks(client, "QZ_TOUCH_REQUESTS"):
        # The host's stand-in window manager has no touch file: no touch comes.
        raise Needs(TOUCH_NEEDS)
    if not requests and client.hosted is None:
        print("map-touch: no touch file here: waiting for a touch from elsewhere; otherwise it "
              "needs " + TOUCH_NEEDS, file=sys.stderr, flush=True)
    for signal in ("PickingResults", "TouchEventInfo"):
        await client.register(COMPONENT, MAP + "." + signal, False)
    await set_main_view(client, "CARSOR")
    actions = {name: False for name in (
        "touchActionMove", "touchActionScrollOnHold", "touchActionZoom", "touchActionRotate",
        "touchActionPitch", "touchActionGestureTap", "touchActionGestureSwipe",
        "touchActionGestureRotate", "touchActionGesturePinch")}
    actions.update(touchActionMove=True, touchActionGestureTap=True)
    await client.request(COMPONENT, MAP + ".ConfigureTouch", {
        "mapViewId": "PRIMARY", "touchActions": actions,
        "pitchRange": {"minPitch": 0, "maxPitch": 0},
        "mapScaleRange": {"minMapScale": 0, "maxMapScale": 0}})
    before = (await map_pick_at(client, 400, 240))["pickedGeoCoordinate"]
    client.drop(MAP + ".TouchEventInfo")
    print("touch ready", flush=True)
    if requests:
        append_request(requests, "\n".join(TOUCHES))
    try:
        info = (await map_value(client, "TouchEventInfo",
                                lambda a: a["touchEventInfo"]["touchGestureType"] == "TAPPED"))
    except Timeout:
        raise Needs(TOUCH_NEEDS) from None
    tap = info["touchEventInfo"]["touchGestureTypeDetail"]["touchGestureTap"]
    point = tap["touchEventScreenCoordinate"]
    print("tapped: %s at %d,%d" % (tap["touchGestureTapType"], point["xPos"], point["yPos"]),
          flush=True)
    deadline = asyncio.get_event_loop().time() + wait
    while True:
        after = (await map_pick_at(client, 400, 240))["pickedGeoCoordinate"]
        moved = before["longitude"] - after["longitude"]
        if abs(moved) > 1e-6:
            print("panned: %s by %.5f degrees" % ("west" if moved > 0 else "east", abs(moved)),
                  flush=True)
            return
        if asyncio.get_event_loop().time() > deadline:
            raise Failure("the map did not move")
        await asyncio.sleep(0.2)


def add_map(sub):
    view = sub.add_parser("map", help="the main map view: zoom, turn, split, pictures")
    add_switches(view,
        ("--show", "only show the main view and print its representation and scale"),
        ("--pictures", "then street view and satellite images in the main view"))
    view.set_defaults(run=run_map)


async def run_map(client, options):
    await map_view(client, options.show)
    if options.pictures:
        await map_pictures(client)


def add_map_pick(sub):
    picking = sub.add_parser("map-pick", help="pick in the main view, pan it, pick again, "
                             "show an icon file")
    picking.add_argument("--icon", help="an icon file the map may show (below its icon folder)")
    picking.add_argument("--refused", help="an icon path the map must refuse")
    add_place(picking, "--at", help="instead pick at this place (traffic messages, parkings)")
    add_place(picking, "--destination",
              help="instead calculate a route there, pick at its destination and "
                              "highlight it")
    picking.add_argument("--unit-system", choices=["METRIC", "IMPERIAL", "BRITISH_IMPERIAL"],
                         help="first set the HMI's distance unit system (air distances)")
    picking.set_defaults(run=run_map_pick)


async def run_map_pick(client, options):
    if options.unit_system:
        # Air distances follow the HMI's unit system.
        await client.request(COMPONENT, LIFECYCLE + ".SetDistanceUnitSystem",
                             {"unitSystem": options.unit_system})
        print("unit system: %s" % options.unit_system, flush=True)
    if options.at or options.destination:
        await map_pick_place(client, options.at, options.destination)
    else:
        await map_pick(client, options.icon, options.refused)


def add_map_icons(sub):
    icons = sub.add_parser("map-icons", help="places with numbered icons, redrawn at night, a "
                           "POI category, a geo fence")
    icons.add_argument("--address-book", type=int, default=0, metavar="COUNT",
                       help="also the first COUNT entries of the address book last listed")
    icons.set_defaults(run=lambda client, options: map_icons(client, options.address_book))


def add_map_track(sub):
    tracking = sub.add_parser("map-track", help="the tracking dots' settings, then every dot deleted")
    tracking.set_defaults(run=lambda client, options: map_track(client))


def add_map_route(sub):
    routed = sub.add_parser("map-route", help="a route shown in the main view, an avoid area "
                            "added there and deleted")
    add_place(routed, "--to", [48.2, 11.65])
    routed.add_argument("--avoid-area", nargs=4, metavar=("NAME", "LATITUDE", "LONGITUDE", "EDGE"))
    routed.set_defaults(run=lambda client, options: map_route(
        client, options.to, options.avoid_area))


def add_map_move(sub):
    moving = sub.add_parser("map-move", help="the main view centred, scrolled and flicked by the HMI")
    moving.set_defaults(run=lambda client, options: map_move(client))


def add_map_touch(sub):
    touching = sub.add_parser("map-touch", help="the main view moved by touches of its window")
    touching.add_argument("--wait", type=float, default=30.0,
                          help="seconds to wait for the map to move after the tap")
    touching.add_argument("--requests", metavar="FILE",
                          help="the host's QZ_TOUCH_REQUESTS file: the client writes a tap and a "
                               "drag there")
    touching.set_defaults(run=lambda client, options: map_touch(
        client, options.wait, request_file(client, options, "QZ_TOUCH_REQUESTS")))


def typed(*kinds):
    """An option of several values, each of its own kind; one that is not is refused with the
    command's usage before anything is sent."""
    class Typed(argparse.Action):
        def __call__(self, parser, namespace, values, option_string=None):
            try:
                setattr(namespace, self.dest, [kind(v) for kind, v in zip(kinds, values)])
            except ValueError:
                parser.error("%s takes %s: %s" % (option_string, " ".join(self.metavar),
                                                  " ".join(values)))
    return Typed


def add_map_avoid(sub):
    avoiding = sub.add_parser("map-avoid", help="the driver's avoid areas in the main view")
    avoiding.add_argument("--preview", nargs=3, metavar=("LATITUDE", "LONGITUDE", "EDGE"),
                          action=typed(float, float, int),
                          help="a preview square around the centre, EDGE metres wide")
    avoiding.add_argument("--add", nargs=3, metavar=("NAME", "FROM_X", "TO_X"),
                          action=typed(str, int, int),
                          help="an area from the overlay's extent in pixels")
    avoiding.add_argument("--edit-to", type=int, metavar="TO_X",
                          help="then the added area's overlay widened to this right edge")
    avoiding.add_argument("--delete", metavar="NAME", help="the stored area of that name deleted")
    avoiding.set_defaults(run=lambda client, options: map_avoid(
        client, options.preview, options.add, options.edit_to, options.delete))
