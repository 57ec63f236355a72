#!/usr/bin/python3
"""Every attribute of every navigation interface over JSON, right after the start: the host is
started with the shipped configuration, and one connection registers every attribute served over
JSON with "forceSend" true and takes the first signal of each. An attribute whose controller holds
a value answers it (its initial value, without "invalid"); one the controller keeps no value for
answers its default marked "invalid": true. The table below says which is which and, where the
attribute's initial value is given, which fields it has. Then the example client walks the
start-up road, and a new connection registers them all again: the same validity, and the
lifecycle's values as they stand after STARTED. Prints each attribute with how it answered.

    host_attributes_at_start.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)

import websockets  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "ifacegen"))
from ifacegen.model import Loader  # noqa: E402

NAVIGATION = "com.quellor.navigation."
VALUE, NONE = "value", "invalid"

# (attribute, validity, fields of the initial value: dotted key path -> value), per interface.
# NONE: the controller keeps no value for it, its sign-in answers nothing.
EXPECTED = {
    "DestinationMemory": [
        ("StoreEntryStatus", VALUE, {
            "destinationMemoryStoreEntryStatus.storeEntryStatus": "NOT_STARTED",
            "destinationMemoryStoreEntryStatus.storedEntryId": 0}),
        ("EntryDetails", VALUE, {"destinationMemoryEntry.id": 0,
                                 "destinationMemoryEntry.destination.name": ""}),
        ("EntryList", VALUE, {"storageId": "STORAGEID_LAST",
                              "destinationMemoryEntryList.entryList": []}),
        ("DestinationMemoryStatus", VALUE, {
            "destinationMemoryStatus.numberOfAddressbookEntries": 0,
            "destinationMemoryStatus.numberOfRoutes": 0}),
        ("AddressbookMediaPath", VALUE, {"addressbookMediaPathEntry": []}),
        ("LastDestinationList", VALUE, {"destinationMemoryItemList.itemList": []}),
        ("ResumeDestinationList", VALUE, {"destinationMemoryItemList.itemList": []}),
        ("LastGuidedRouteNumberOfWaypointsReached", VALUE,
         {"lastGuidedRouteNumberOfWaypointsReached": 0}),
        ("LastDeparture", VALUE, {"departureInfo.name": "", "departureInfo.timestampDateUTC": 0}),
        ("StoredRouteStatus", VALUE, {"destinationMemoryStoreRouteStatus.storedRouteId": 0}),
        ("StoredRouteInfo", VALUE, {"destinationMemoryRoute.name": "",
                                    "destinationMemoryRoute.waypointList": []}),
        ("StoredRoutes", VALUE, {"destinationMemoryRouteList.routeList": []}),
    ],
    "Engineering": [
        ("EngineeringInformation", VALUE, {"engineeringInfos.title": "",
                                           "engineeringInfos.isMenu": False,
                                           "engineeringInfos.menuItems": [],
                                           "engineeringInfos.selectedMenuLevel": 0}),
        ("TrafficDebugInformation", VALUE, {"engineeringDebugInfos.component": "",
                                            "engineeringDebugInfos.debugInformation": []}),
        ("NavigationDataVersionInfo", VALUE, {"navDataVersionInfo.currentVersion": ""}),
    ],
    "EvCsPPoi": [
        ("EvCsPPoiInfos", VALUE, {"evCsPPoiInfos": []}),
    ],
    "FreeTextSearch": [
        ("FreeTextSearchString", VALUE, {"freeTextSearchString": ""}),
        ("FreeTextSearchResultInfos", VALUE, {}),
        ("FreeTextSearchSpellerInfo", VALUE, {"elementSpellerInfo.currentSpellerMatch": "",
                                              "elementSpellerInfo.nextSpellerCharacters": "",
                                              "elementSpellerInfo.numberOfMatchingElements": 0}),
        ("FreeTextSearchResultDetails", VALUE, {}),
    ],
    "Guidance": [
        ("NotifyActiveRouteChange", VALUE, {"isOffRoute": False}),
        ("GuidanceActive", VALUE, {"isGuidanceActive": False}),
        ("FinalDestinationReached", VALUE, {"isFinalDestinationReached": False}),
        ("ArrivalInfos", VALUE, {"arrivalInfos.arrivalInfos": []}),
        ("DestinationInfos", VALUE, {"destinationInfos.destinationInfoList": []}),
        ("ArrivalInfosGuidedRoute", VALUE, {"arrivalInfos.arrivalInfos": []}),
        ("DestinationInfosGuidedRoute", VALUE, {"destinationInfos.destinationInfoList": []}),
        ("ArrivalInfosAlternatives", VALUE, {}),
        ("TrafficImpactRouteAlternativeInfos", VALUE, {}),
        ("RouteCalcDurationInfos", VALUE, {}),
        ("NextManeuverInfos", VALUE, {"nextManeuverInfos.turnToStreets": "",
                                      "nextManeuverInfos.distanceManeuver": 0,
                                      "nextManeuverInfos.LaneInfos.LaneInfos": []}),
        ("ManeuverViewInfo", VALUE, {}),
        ("SignPostInfo", VALUE, {"signPostInfo.isSignPostAvailable": False}),
        ("LaneInfos", VALUE, {"laneInfos.LaneInfos": []}),
        ("SpeedInfo", VALUE, {"speedInfo.isSpeedLimitPresent": False,
                              "speedInfo.speedLimit": 0}),
        ("SpeedCamInfo", VALUE, {"speedCamInfo.speedCamCount": 0}),
        ("TrafficSignInfo", VALUE, {"trafficSignInfo.signIdValid": False}),
        ("TrafficEnforcementInfo", VALUE, {}),
        ("DestinationReachedInfo", NONE, {}),
        ("HorizonEventInfo", VALUE, {}),
        ("GuidanceSettingsChanged", VALUE, {}),
        ("SafetyGuidanceSettings", VALUE, {"safetyGuidanceSettings.overSpeedWarning": False,
                                           "safetyGuidanceSettings.speedLimit": False}),
        ("SafetyCameraSettings", VALUE, {"safetyCameraSettings.safetyCameraWarning": False}),
        ("GuidanceExtensionSettings", VALUE, {}),
        ("DistanceToDestinationDisplay", VALUE, {"isShowDistancetoDestination": False}),
        ("EstimatedArrivalTimeDisplay", VALUE, {"isEstimatedArrivalTime": False}),
        ("GuidanceManeuverList", VALUE, {"maxCount": 0, "maneuverInfoList": []}),
        ("DistanceTraveTimeList", VALUE, {"maneuverTraveTimeList": []}),
        ("HighwayNoRouteList", VALUE, {"maneuverInfoList": []}),
        ("GeneralNoRoute", VALUE, {}),
        ("TrafficFlowList", VALUE, {"trafficFlowDataList": []}),
        ("DistanceToDestination", VALUE, {"distanceToEnd": 0, "currentDistanceToEnd": 0}),
        ("SpeedLimit", VALUE, {"speedlimit": 0}),
        ("GuidanceRouteRecorvery", VALUE, {"guidanceActive": False}),
        ("FuelEmptyToDestination", VALUE, {"isFuelEmptyToDestination": False}),
        ("EtaToDestination", VALUE, {"etaDst": ""}),
        ("RouteUpdate", VALUE, {"routeHandle": 0}),
        ("RouteUpdateForDRG", VALUE, {"routeUpdateForDRG.routeHandle": 0}),
        ("ClearTurnList", VALUE, {}),
        ("HideSimpleManeuver", VALUE, {}),
        ("RoadOnHighway", VALUE, {"isOnHighway": False}),
        ("Carplay", VALUE, {"isDemoOn": False}),
    ],
    "Lifecycle": [
        ("NotifyWindowModeChange", NONE, {}),
        ("StateOfOperation", VALUE, {"stateOfOperation": "UNKNOWN"}),
        ("ConfigItemsToBeRegistered", NONE, {}),
        ("ConfigItems", NONE, {}),
        ("SetConfigResult", NONE, {}),
        ("SystemLanguageChanged", VALUE, {"LanguageCode": "ENGLISH_US"}),
        ("DistanceUnitChanged", VALUE, {"distanceUnit": "KILOMETERS"}),
        ("DBVersion", VALUE, {"DBVersion": ""}),
        ("NotifyMarket", VALUE, {"market": "UNKNOWN"}),
        ("NotifyIsEngineerMode", VALUE, {"isEngineerMode": False}),
    ],
    "LocationInput": [
        ("LocationDetails", VALUE, {}),
        ("LocationOnlineSearchAvailability", VALUE, {"onlineServiceAvailability": "UNKNOWN"}),
        ("RequestLocationDetailsErrorOut", VALUE, {}),
        ("CurrentLocationString", VALUE, {"currentLocationString": ""}),
        ("AddressDetailsOfCoordinate", VALUE, {}),
        ("AddressFormatInfos", VALUE, {"addressFormatInfos.addressFormatInfos": []}),
        ("AddressesNearPositionInfos", NONE, {}),
        ("ParkingSettings", NONE, {}),
        ("FormBasedAddressInputInfo", VALUE, {}),
        ("AddressSpellerInfo", VALUE, {"elementSpellerInfo.currentSpellerMatch": "",
                                       "elementSpellerInfo.nextSpellerCharacters": "",
                                       "elementSpellerInfo.numberOfMatchingElements": 0}),
        ("AddressElements", VALUE, {}),
        ("LastSelectedAddressElements", VALUE, {}),
        ("FormBasedAddressInputScope", VALUE, {}),
        ("AddressElementsForPostCode", VALUE, {}),
        ("AddressFromGeoCoordinates", VALUE, {}),
        ("GeoCoordinatesFromAddress", VALUE, {"coordinate.latitude": 0, "coordinate.longitude": 0}),
    ],
    # Thirteen of the map's attributes go to no map view.
    "Map": [
        ("AutoZoomActive", NONE, {}),
        ("LinkedMode", VALUE, {}),
        ("MapCameraInfos", VALUE, {}),
        ("ViewStatusInfos", NONE, {}),
        ("MapRepresentationInfo", VALUE, {}),
        ("MapFreezeState", NONE, {}),
        ("MapScaleRange", NONE, {}),
        ("PickingResults", VALUE, {}),
        ("PickingResultDetails", VALUE, {}),
        ("PickingResultDistanceUpdate", VALUE, {}),
        ("PickedIndexFromPoiIcons", NONE, {}),
        ("UserPoiIcons", VALUE, {}),
        ("MapSettingsChanged", VALUE, {}),
        ("MapTextFilterSettings", VALUE, {}),
        ("MapIconSettings", VALUE, {}),
        ("MapDynamicIconSettings", VALUE, {}),
        ("MapDetailTriggerSettings", VALUE, {}),
        ("ChangeMapViewSettings", VALUE, {}),
        ("MapViewSettings", VALUE, {}),
        ("MapWeatherSettings", NONE, {}),
        ("MapEvSettings", NONE, {}),
        ("MapCarsorSettings", NONE, {}),
        ("MapTrackingDotsSettings", VALUE, {}),
        ("MapCameraModeInfo", VALUE, {}),
        ("TouchEventInfo", VALUE, {}),
        ("NominalScaleInfos", VALUE, {}),
        ("MapMultiViewInfo", NONE, {}),
        ("IntersectionMapVectorDataInfos", NONE, {}),
        ("IntersectionMapCarsorPosition", NONE, {}),
        ("WeatherFeaturesStatusInfo", NONE, {}),
        ("AvoidAreaHMIOverlay", NONE, {}),
        ("TransformedViewPositionsInfo", VALUE, {}),
        ("StreetViewPreviewImage", VALUE, {}),
        ("PrepareStreetViewStatusInfo", VALUE, {}),
        ("MapOnlineFeatureAvailabilityInfos", VALUE, {}),
        ("PrepareSatelliteViewInfo", VALUE, {}),
        ("FlickFinish", VALUE, {}),
        ("MapScaleId", VALUE, {}),
        ("CompassAngleChanged", VALUE, {}),
        ("MapScreenModeChange", VALUE, {}),
        ("MapDimensionModeChange", VALUE, {}),
        ("MapLightModeChanged", VALUE, {}),
        ("IsDatabaseExistInfo", VALUE, {}),
        ("MapFirstFrameFinish", VALUE, {}),
        ("MapWindowResize", VALUE, {}),
        ("MapVisibleAfterNaviStart", VALUE, {}),
    ],
    "NavDataUpdate": [
        ("AvailableUpdateInfo", VALUE, {"navDataUpdateOverviewInfo.currentVersion": "",
                                        "navDataUpdateOverviewInfo.newVersion": "",
                                        "navDataUpdateOverviewInfo.dataSize": 0}),
        ("PreparedUSBUpdateDeviceResult", VALUE, {"navDataUpdateUSBDeviceStatus": "SUCCESS"}),
        ("UpdateStatus", VALUE, {}),
        ("NavDataDeviceInfos", VALUE, {"navDataDeviceInfos.deviceStatusInfoList": []}),
        ("NavDataCompatibilityInfo", VALUE,
         {"navDataCompatibilityInfo.compatibilityState": "COMPATIBLE"}),
        ("AvailableUpdatesList", VALUE, {"navDataUpdateInfos.numberOfAvailableUpdates": 0,
                                         "navDataUpdateInfos.updateInfoList": []}),
        ("UpdateSelectionStatus", VALUE, {"navDataUpdateSelection.selectedNumberOfUpdates": 0,
                                          "navDataUpdateSelection.totalNumberOfUpdates": 0}),
        ("ZTDBUpdateInfos", VALUE, {"updateInfo": "ZTDBU_INFO_NOFILE"}),
        ("ZTDBUpdateProgress", VALUE, {"updateStatus": "ZTDBU_STATUS_INSTALLING", "Percent": 0}),
    ],
    "NavMiddleware": [
        ("NotifyNaviFgBgToNavi", VALUE, {"naviForeBack": "FOREGROUND"}),
        ("NotifyNaviFgBgState", VALUE, {"naviForeBack": "STARTED"}),
        ("NotifySystemLanguage", VALUE, {"systemLanguage": "LANGUAGE_EN"}),
        ("NotifySystemTheme", VALUE, {"systemTheme": "THEME_1"}),
        ("NotifyRestoreFactorySettings", VALUE, {}),
        ("NotifyRestoreSettings", VALUE, {"restored": False}),
        ("DisplayModeOfSystem", VALUE, {"windowDispMode": "DISP_HALF_TOP"}),
        ("NotifyResidualMileage", VALUE, {"vehicleType": "EV", "residualMileage": 0,
                                          "isLowerPower": False}),
        ("NotifyFavoriteRouteCalc", VALUE, {"favorite.seqNO": 0, "favorite.name": ""}),
        ("NotifyConnected", VALUE, {}),
    ],
    "NaviCloud": [],
    "POI": [
        ("PoiInputInfo", VALUE, {}),
        ("PoiEntryDetails", VALUE, {}),
        ("PoiEntries", VALUE, {}),
        ("PoiShortcutCategoryInfos", VALUE, {}),
        ("EvCsPoiMembershipInfos", VALUE, {"evCsPoiMembershipInfos": []}),
        ("SpecialPoiCategorySet", VALUE, {}),
        ("PoiCancelInfo", VALUE, {"poiCancelStatus.isCancelFinish": False}),
        ("ExitPoiCategoryInfos", NONE, {}),
    ],
    "Position": [
        ("PositionInfo", VALUE, {}),
        ("SdsPositionInfo", VALUE, {}),
        ("PositionStatusInfo", VALUE, {}),
        ("PositionQuality", VALUE, {"positionQuality": "UNKNOWN"}),
        ("RnwDataAvailabilityAtCurrentPosition", VALUE, {"rnwDataAvailability": "UNKNOWN"}),
        ("WhereAmIInfo", VALUE, {}),
        ("GnssDataInfo", VALUE, {}),
        ("VehicleMovingState", VALUE, {}),
        ("TripReplayStatusInfo", VALUE, {}),
        ("TripRecordingStatusInfo", NONE, {}),
        ("HomeStatus", NONE, {}),
        ("DemoModeActive", VALUE, {"isDemoModeActive": False}),
        ("SimulationActive", VALUE, {"isSimulationActive": False}),
        ("CurrentLocation", VALUE, {}),
        ("CarInformation", VALUE, {}),
        ("DemoReach", VALUE, {"demoReach": False}),
    ],
    "RouteInfosExtension": [
        ("HighwayListInfos", VALUE, {"highwayListInfos.totalNumberOfElements": 0,
                                     "highwayListInfos.highwayListElements": []}),
        ("HighwayDefaultEntryExitElementInfo", VALUE, {
            "highwayDefaultEntryExitElementInfo.nameOfEntryElement": "",
            "highwayDefaultEntryExitElementInfo.nameOfExitElement": ""}),
        ("HighwayEntryExitElementInfos", VALUE, {
            "highwayEntryExitElementInfos.totalNumberOfElements": 0,
            "highwayEntryExitElementInfos.highwayEntryExitListElements": []}),
    ],
    "Routing": [
        ("RouteCriteriaSettings", VALUE, {}),
        ("VehicleProfileSettings", VALUE, {}),
        ("RouteOptionSettingsFromRoute", NONE, {}),
        ("RouteOptionsSettings", VALUE, {}),
        ("RouteCalculationStatus", VALUE, {}),
        ("RouteCalculationSuccess", VALUE, {}),
        ("RouteCalculationInfo", VALUE, {}),
        ("RouteCalculationErrorInfo", VALUE, {}),
        ("WaypointInfos", VALUE, {}),
        ("NotifyCalcMulitRoute", VALUE, {}),
        ("RouteListInfos", VALUE, {}),
        ("JamAheadListInfo", VALUE, {}),
        ("AvoidAreaInfos", VALUE, {"avoidAreaInfos": []}),
        ("DestinationInfo", VALUE, {}),
        ("WaypointInfo", VALUE, {}),
        ("DistanceETAChanged", VALUE, {}),
    ],
    "SafetyExtension": [
        ("SafetySettings", VALUE, {}),
        ("SafeDrivingEventFlags", VALUE, {"safeDrivingEventFlags": 0}),
        ("CameraTypeAndSpeed", VALUE, {"cameraType": "CAMERA_UMKNOWN", "limitedSpeed": 0}),
    ],
    "Speech": [
        ("CurrentSDSAddressWithOptions", VALUE, {
            "sdsAddressWithOptions.address.addressElements": [],
            "sdsAddressWithOptions.addressElementTypes": [],
            "sdsAddressWithOptions.addressOptions.isNavigable": False}),
        ("SDSRefinementList", VALUE, {}),
        ("SdsHouseNumberPatternsInfo", VALUE, {"sdsHouseNumberPatternsInfos.minimum": "",
                                               "sdsHouseNumberPatternsInfos.maximum": "",
                                               "sdsHouseNumberPatternsInfos.patterns": []}),
        ("SdsGlobalDataInfo", VALUE, {}),
        ("SdsCountryAndSubCountryInfos", VALUE, {}),
        ("SdsNdsIdNamedStringInfos", VALUE, {}),
        ("SdsNdsIdPhonemeStringInfos", VALUE, {}),
        ("SdsCityNamedObjectHasStreetInfos", VALUE, {}),
        ("Announcements", VALUE, {"immediate": False,
                                  "announcementType": "NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT",
                                  "contexts": []}),
    ],
    # Both reach the online (TPEG) traffic controller in the shipped configuration: it keeps the
    # message list and the reception status; every other sign-in of the two interfaces is held
    # and never answered.
    "Traffic": [
        ("TrafficMessageListInfos", VALUE, {"trafficMessageListInfos.countOfAllTrafficMessages": 0}),
        ("TrafficMessageDetailsInfo", NONE, {}),
        ("XUrgentTrafficMessageListInfos", NONE, {}),
        ("TrafficServiceReceptionStatusInfo", VALUE, {}),
        ("TrafficSettings", NONE, {}),
        ("WeatherDataInfos", NONE, {}),
        ("CountOfAllTrafficMessages", NONE, {}),
        ("TrafficIconSelectionListInfo", NONE, {}),
        ("LocationBasedServicesSettings", NONE, {}),
        ("WeatherDataReceptionState", NONE, {}),
    ],
    "TrafficInfoExtension": [
        ("VicsSourceConnection", NONE, {}),
        ("UpdateHistory", NONE, {}),
        ("PageAvailable", NONE, {}),
        ("UpdateAvailablePageList", NONE, {}),
        ("UpdatePage", NONE, {}),
        ("TrafficDetourStatus", NONE, {}),
        ("EmergencyMessageHistoryList", NONE, {}),
        ("EmergencyMessageLatestList", NONE, {}),
        ("VicsSettings", NONE, {}),
        ("UpdateVicsFmInfoAreaList", NONE, {}),
        ("DetourRouteData", NONE, {}),
    ],
}

# On a connection made after STARTED (its values are the ones the start-up gave).
AFTER_STARTED = {
    "Lifecycle.StateOfOperation": {"stateOfOperation": "STARTED"},
    "Lifecycle.NotifyIsEngineerMode": {"isEngineerMode": False},
    # Every map view publishes it; a late registration holds the main view's, linked.
    "Map.LinkedMode": {"mapViewId": "PRIMARY", "isInLinkedMode": True},
}


def served_attributes():
    """(component, signal name) of every attribute of a navigation interface served over JSON,
    from the interface descriptions."""
    idl = os.path.join(ROOT, "idl")
    with open(os.path.join(idl, "served-interfaces.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    loader = Loader(idl)
    found = []
    for entry in manifest["served"]:
        if not entry.get("json") or "jsonws" not in entry.get("deploy", []) or \
                not entry["interface"].startswith("navigation/"):
            continue
        interface = loader.load(entry["interface"]).interface
        found += [(interface.component, interface.json_name + "." + attribute.name)
                  for attribute in interface.attributes]
    return found


def expectations():
    table = {}
    for interface, rows in EXPECTED.items():
        for name, validity, fields in rows:
            table[NAVIGATION + interface + "." + name] = (validity, fields)
    return table


async def first_signals(port, attributes, timeout):
    """The first signal (or signal error) of each attribute, registered all at once on a new
    connection."""
    answers = {}
    async with websockets.connect("ws://127.0.0.1:%d/" % port, max_size=None) as socket:
        for component, name in attributes:
            await socket.send(json.dumps({"type": "register", "component": component,
                                          "signal": name, "forceSend": True}))
        loop = asyncio.get_event_loop()
        deadline = loop.time() + timeout
        while len(answers) < len(attributes) and loop.time() < deadline:
            try:
                text = await asyncio.wait_for(socket.recv(), max(0.1, deadline - loop.time()))
            except asyncio.TimeoutError:
                break
            message = json.loads(text)
            name = message.get("signal")
            if name and name not in answers and message.get("type") in ("signal", "error"):
                answers[name] = message
    return answers


def field(args, path):
    value = args
    for key in path.split("."):
        if not isinstance(value, dict) or key not in value:
            return "(missing)"
        value = value[key]
    return value


def check(answers, attributes, table, values, when):
    """Failures of one round: validity from the table, and the given fields of the values."""
    failures = []
    for _, name in attributes:
        validity, _ = table[name]
        message = answers.get(name)
        if message is None:
            how = "no answer"
        elif message.get("type") == "error":
            how = "error %s" % (message.get("builtinError") or message.get("customError"))
        else:
            how = NONE if message.get("invalid") else VALUE
        print("%s %s: %s" % (when, name[len(NAVIGATION):], how))
        if how != validity:
            failures.append("%s %s answered %s, not %s" % (when, name, how, validity))
            continue
        for path, expected in values(name).items():
            got = field(message.get("args", {}), path)
            if got != expected:
                failures.append("%s %s: %s is %r, not %r" % (when, name, path, got, expected))
    return failures


def main():
    host, config, client = sys.argv[1:4]
    attributes = served_attributes()
    table = expectations()
    names = {name for _, name in attributes}
    if names != set(table):
        raise SystemExit("the table and the served attributes differ:\n  not served: %s\n"
                         "  not in the table: %s" % (sorted(set(table) - names),
                                                     sorted(names - set(table))))
    with tempfile.TemporaryDirectory() as settings, tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                          "--main.PersistencyPath=" + settings], log)
        try:
            at_start = asyncio.run(first_signals(port, attributes, 30))
            road = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                  timeout=60, stdout=subprocess.DEVNULL)
            if road.returncode != 0:
                raise SystemExit("the client's start-up failed (%d)" % road.returncode)
            started = asyncio.run(first_signals(port, attributes, 30))
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)

    failures = check(at_start, attributes, table, lambda name: table[name][1], "at start")
    failures += check(started, attributes, table,
                      lambda name: AFTER_STARTED.get(name[len(NAVIGATION):], {}), "started")
    if failures:
        raise SystemExit("%d attributes answered otherwise:\n  " % len(failures) +
                         "\n  ".join(failures))
    print("every attribute answered as its controller holds it")


if __name__ == "__main__":
    main()
