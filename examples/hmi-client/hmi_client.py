#!/usr/bin/python3
"""An example HMI client of the BL's JSON interface over WebSocket (python3-websockets).

    hmi_client.py --port 22529 startup      the start-up road: which interfaces are served,
                                            StateOfOperation with forceSend, Initialize, wait
                                            until STARTED, then GetVersion
    hmi_client.py --port 22529 call [--wait] com.quellor.navigation.Lifecycle.GetVersion '{}'
    hmi_client.py --port 22529 watch com.quellor.navigation.Lifecycle.StateOfOperation
    hmi_client.py --port 22529 position [--demo] [--count 3] [--speed-port 21003] [--address]
                  [--gnss] [--route 48.2 11.65 [--mode set|activate]]
                                            the start-up road, then the vehicle position and
                                            speed from PositionStatusInfo (in demo mode it
                                            must move); --demo --route guides a route to the
                                            coordinates and starts the demo drive (StartDemo):
                                            the engine's simulated vehicle drives it, and the
                                            position must move along it towards the
                                            destination, until StopDemo; with --mode demo
                                            mode is switched on during guidance instead
                                            (SetDemoMode, or ActivateDemoMode): the simulated
                                            vehicle takes over at the demo mode's speed, and
                                            switching it off ends the demo guidance; outside
                                            the demo the position is the engine's;
                                            --speed-port also reads as many
                                            velocities from the BL's speed socket (a plain TCP
                                            client on 127.0.0.1); --address waits for the
                                            address of the position (PositionInfo) and asks
                                            for it as the current location; --gnss for
                                            the receiver's snapshot (GnssDataInfo, local time)
    hmi_client.py --port 22529 addressbook  the address book sorted by name, the home entry;
                                            --remove-first removes the first entry and waits
                                            for the shorter list; --change-last renames the last
                                            entry (" (changed)") and moves it to the last position;
                                            --store-home stores the first entry as a home address;
                                            --last lists the last destinations and the last
                                            departure; --sounds lists the entry sounds with their
                                            sound files (AddressbookMediaPath); --sound HORN
                                            gives the changed entry a sound (a warning near it)
    hmi_client.py --port 22529 routes [--store NAME [--to 48.2 11.65]] [--calculate-first]
                  [--delete-first]
                                            the stored routes by name; --store calculates a route
                                            to the coordinates and stores it under NAME first;
                                            --calculate-first calculates the first stored route
                                            again (up to COMPLETED); --delete-first removes it
                                            and waits for the shorter list
    hmi_client.py --port 22529 route [--to 48.2 11.65] [--unreachable] [--cancel]
                                            a route to the coordinates: the calculation status up
                                            to COMPLETED, the waypoint list and the distance and
                                            arrival time; --unreachable also calculates one to a
                                            place without roads (fails with its code); --cancel
                                            starts a long one and cancels it
    hmi_client.py --port 22529 route --alternatives
                                            after the route, a set of routes for its waypoints
                                            (as the more-routes option says: one per criterion,
                                            or the engine's alternatives), with its status up to
                                            COMPLETED and the number of routes listed; then the
                                            unused routes are removed
    hmi_client.py --port 22529 route --alternatives --select 2
                                            the same, with route 2 of the set highlighted in the
                                            main view and chosen (Map HighlightRoute, Routing
                                            ActivateHighlightedRoute): its distance, then
                                            guidance on it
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
    hmi_client.py --port 22529 route --delete-learned
                                            first the engine forgets the routes and
                                            destinations it learnt (DeleteLearnedRoutes)
    hmi_client.py --port 22529 route --settings-only [--criterion SHORT] [--toll-roads OFF]
                  [--hov-passengers 3] [--more-routes ALTERNATIVE]
                                            the route settings (criterion, toll roads, HOV
                                            passengers, more routes); each option changes one and applies the
                                            change (Lifecycle ApplySettings) before any route;
                                            --settings-only calculates none
    hmi_client.py --port 22529 route --avoid-area NAME 48.2 11.65 1000 [--settings-only]
                                            adds an avoid area (centre and edge in metres) and
                                            lists the stored ones with their ids; a route into
                                            one reports BLOCKING_AREAS as unfulfilled
    hmi_client.py --port 22529 route-list [--avoid INDEX [--stop]]
                                            guidance with its route list (each entry's turn
                                            icon too), paged and followed to
                                            the destination; --avoid avoids the entry of that
                                            indexInRouteList (the route round it is longer) and
                                            cancels the avoidance instead of driving on; --stop
                                            stops guidance instead, which ends the avoidance
                                            with the route: the tour calculated again is as long
                                            as before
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
    hmi_client.py --port 22529 highway [--select-entry N] [--select-exit N] [--page-size 20]
                                            the motorway entries and exits along the calculated
                                            route (RouteInfosExtension), in route order, with the
                                            first entry and the last exit as the default pair;
                                            the options choose another entry or exit (an entry
                                            behind the chosen exit is refused)
    hmi_client.py --port 22529 speak [--count 3]
                                            the speech-dialogue side: prints the parts of the
                                            navigation's announcements (Speech Announcements) as
                                            they come, until --count parts were heard
    hmi_client.py --port 22529 speech [--via 48.2 11.65] [--to 48.3 11.65] [--quiet 3]
                                            voice guidance: a route through the stops, guidance
                                            on it, and every announcement the speech-dialogue
                                            side hears (Speech Announcements); after the first
                                            the current one is asked for again
                                            (RetriggerAcousticOutput) and heard once more
    hmi_client.py --port 22529 middleware [--heartbeats 3] [--language LANGUAGE_RU]
                                            a heartbeat, which starts the link to the
                                            middleware, the middleware reporting itself
                                            connected (NotifyConnected), the other heartbeats
                                            and, with
                                            --language, the system language it reports
                                            (NotifySystemLanguage) waited for; with
                                            --lifecycle-language RUSSIAN ... the navigation's
                                            own (Lifecycle SystemLanguageChanged), each in
                                            turn; with --navi-start, the map view shown
                                            again once the head unit started navigation
                                            (Map MapVisibleAfterNaviStart)
    hmi_client.py --port 22529 engineering [--entry 6] [--vics-command LINE]
                                            [--dsss-command LINE]
                                            the engineering menu: its main page, one entry
                                            selected and the page as it reads then (entries that
                                            change state need [engineering] enabled); with
                                            --vics-command also one debug command line for the
                                            VICS service, with --dsss-command one for the
                                            driving safety support and the safe-driving events
                                            it gives (both need [engineering] enabled)
    hmi_client.py --port 22529 update --media DIR
                                            a map-data update from the medium mounted at DIR
                                            (its folder NaviUpdate): the medium's device entry,
                                            an offer cancelled and made again, the list of the
                                            available updates, one selected and installed with
                                            its progress to the end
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
                                            switched on and off; a geo fence shown and gone once the view follows
                                            the vehicle again (drawn in the file QZ_MAP_JOURNAL
                                            names)
    hmi_client.py --port 22529 map-track
                                            the main view's tracking-dot settings as published,
                                            then every dot deleted
    hmi_client.py --port 22529 map-route [--to 48.2 11.65] [--avoid-area NAME 48.15 11.6 1000]
                                            the main view as a route overview, a route calculated
                                            and shown there without alternatives; an avoid area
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
    hmi_client.py --port 22529 map-touch [--wait 30]
                                            the main view moved by touch: it lets the finger move
                                            the map and report taps (ConfigureTouch), prints
                                            "touch ready", then the first tap it reports with its
                                            screen point, and how far the map moved once a drag
                                            panned it (the touches come from the map window; the
                                            stand-in reads them from the file QZ_TOUCH_REQUESTS
                                            names)
    hmi_client.py --port 22529 guide [--via 48.2 11.65] [--to 48.3 11.65] [--stop] [--arrivals]
                                     [--views] [--countdown] [--decisions]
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
                                            before it, and their end once it is passed
    hmi_client.py --port 22529 drive [--via 48.2 11.65] [--to 48.3 11.65] [--page-size 2]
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
                                            (with the toll due and the congestion at each),
                                            their pages, each as the car passes it
    hmi_client.py --port 22529 detour [--to 48.262 10.85]
                                            guidance to the destination with the detour the
                                            engine's traffic alternative offers (the host's
                                            [IVI_REG_ENABLE] traffic on): the time and distance
                                            it saves, as RouteUpdateForDRG shows them
    hmi_client.py --port 22529 guidance-settings [--eta on|off] [--voice on|off]
                                            the guidance settings' isETA; --eta changes it and
                                            --voice voice guidance (voiceGuidanceMode), each
                                            applied (Lifecycle ApplySettings)
    hmi_client.py --port 22529 safety [--to 48.2 11.65] [--wrong-way] [--cameras N] [--end-demo]
                                            the safety settings with the speed-limit reminder,
                                            switched on and applied; then guidance to the
                                            destination, during which the BL speaks its
                                            speed-limit warnings; --wrong-way waits for the
                                            wrong-way event, cancels the warning and sees the
                                            event cleared; --cameras N waits for N traffic
                                            cameras along the drive, each with its type and
                                            speed limit (CameraTypeAndSpeed) and its end;
                                            --end-demo starts the demo drive with guidance
                                            and ends it at the first camera; then stops
                                            guidance
    hmi_client.py --port 22529 safety --drive SECONDS [--demo] [--to 48.2 11.65]
                                            guidance to the destination (with --demo as a demo
                                            drive at the road's pace: StartDemo, SetDemoSpeed
                                            100), the speed-limit reminder switched on until the
                                            vehicle has driven faster than the other roads'
                                            reminder speed for SECONDS, then off again, then
                                            guidance stopped: the BL speaks the speed-limit
                                            warning during a normal drive, never during a demo
                                            drive
    hmi_client.py --port 22529 search "Main Street" [--page-size 3] [--pages 2]
                                            a free-text search session: the results page by
                                            page (index, name, distance, description), then the
                                            details of the first result, then leaves the input
                  [--route] [--history MATCH] [--clear-history]
                                            --route makes the first result of the last page the
                                            current location and calculates a route to it;
                                            --history lists the searched texts containing MATCH
                                            (most often searched first), --clear-history
                                            empties the history
    hmi_client.py --port 22529 address --country "United States" --city Springfield
                  --street "Main Street" --house 12
                                            form-based address input: each level's elements
                                            with their starting letters, the speller's match
                                            and next valid characters for the first letter,
                                            the element selected; then the entered address
                                            becomes the current location
                  [--crossing "Elm Street"] [--postcode 627 [--exact]] [--geocode LAT LON]
                                            --crossing finds the street's cross road by its
                                            search text and selects it; --postcode lists the
                                            addresses of a post code, --geocode the address at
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
    hmi_client.py --port 22529 traffic [--ids 1 2 3] [--master on|off]
                                            the VICS settings, the details of the traffic
                                            messages the engine reports under those ids, and the
                                            traffic master switch (--master changes it first)
    hmi_client.py --port 22529 vics [--area 13] [--pages]
                                            VICS over the FM multiplex tuner: the source
                                            connection; --area chooses that FM information area
                                            (manual, applied with Lifecycle ApplySettings), whose
                                            stations the tuner then receives; --pages waits for
                                            the reception status and the newly available pages,
                                            shows the FM top page and the first required-time
                                            page of the history
    hmi_client.py --port 22529 framework-side [--button HOME] [--popups N] [--adas STATE]
                                            [--serve WrapperBluetoothControl ...]
                                            acts as the framework side: offers WrapperPopupControl
                                            and HomeTile under component "Framework" when the BL
                                            asks (GetAvailableInterfaces), prints every request
                                            it gets, answers it, answers each shown popup with
                                            its response and the user's answer (button 1), then
                                            reports the home-tile button pressed; serves until
                                            the BL closes the connection or N popups were
                                            shown (the host must run
                                            with --interface.json_framework_side=true); with
                                            --adas also offers Adas, answers its two settings
                                            as OFF and pushes the traffic-jam pilot STATE
                                            (OPERATING, DEACTIVATING) once the BL subscribes it;
                                            --serve offers further framework interfaces
                                            (WrapperBluetoothControl, ...), printing and
                                            answering every request
    hmi_client.py --port 22529 popup [--title T] [--button B] [--session 7]
                                            waits until the BL serves the framework side's
                                            popups, builds a popup (title and button) in a popup
                                            context, shows it through the BL, and prints the
                                            framework side's response, the user's answer and the
                                            home-tile button that follows
    hmi_client.py --port 22529 tpeg [--master on|off] [--wait-id 41] [--wait-lost]
                                            online traffic (the host's [main] traffic_source
                                            "tpeg"): the traffic master switch (--master
                                            changes it first, which starts a download), then
                                            the on-route message list, once it holds message
                                            --wait-id; --wait-lost waits for the service's
                                            lost-connection status
    hmi_client.py --port 22529 cloud --login TOKEN [--vehicle-token TOKEN --vin VIN]
                  [--fuel-at 35.68,139.76] [--profile USER_PROFILE__2]
                                            the navigation cloud: the user's login token
                                            (SetUserVehicleNumber) and the vehicle's token
                                            (SetVehicleAuthToken) handed to the BL, the fuel
                                            prices at a position asked for (the BL has none to
                                            give), then with --profile the active user profile
                                            switched (Lifecycle SetUserProfile), which makes the
                                            BL prepare the cloud's profile request with the
                                            login token; the tokens are never printed

One JSON object per text frame. A request carries "type" "request", "component", "method"
(interface, a dot and the operation) and a "token" that comes back with its single reply (a
"result" or an "error"); "register" with "forceSend" true sends the signal's current value at
once ("invalid": true while the BL has none yet). Exit status 0 when every step succeeded.
"""

import argparse
import asyncio
import json
import math
import os
import sys
import time

import websockets

COMPONENT = "PelliumBL"
LIFECYCLE = "com.quellor.navigation.Lifecycle"
POSITION = "com.quellor.navigation.Position"
MEMORY = "com.quellor.navigation.DestinationMemory"
ROUTING = "com.quellor.navigation.Routing"
ROUTE_INFOS = "com.quellor.navigation.RouteInfosExtension"
POI = "com.quellor.navigation.POI"
EVCS = "com.quellor.navigation.EvCsPPoi"
SPEECH = "com.quellor.navigation.Speech"
MAP = "com.quellor.navigation.Map"
GUIDANCE = "com.quellor.navigation.Guidance"
UPDATE = "com.quellor.navigation.NavDataUpdate"
ENGINEERING = "com.quellor.navigation.Engineering"
SEARCH = "com.quellor.navigation.FreeTextSearch"
LOCATION_INPUT = "com.quellor.navigation.LocationInput"
TRAFFIC = "com.quellor.navigation.Traffic"
TRAFFIC_INFO = "com.quellor.navigation.TrafficInfoExtension"
SAFETY = "com.quellor.navigation.SafetyExtension"
MIDDLEWARE = "com.quellor.navigation.NavMiddleware"
NAVI_CLOUD = "com.quellor.navigation.NaviCloud"
AVAILABILITY = "qz.iface.adaptor.jsonws.Interface"
POPUP = "com.quellor.framework.WrapperPopupControl"
HOME_TILE = "com.quellor.framework.HomeTile"
ADAS = "com.quellor.framework.Adas"
FRAMEWORK = "Framework"  # the component the framework side serves its interfaces under
HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


class HmiClient:
    """Requests matched to their replies by token; signals kept in arrival order."""

    def __init__(self, socket, timeout, verbose):
        self.socket = socket
        self.timeout = timeout
        self.verbose = verbose
        self.next_token = 100
        self.pending = []  # messages received that nobody has taken yet
        self.registered = set()  # (component, signal) registered on this connection

    async def send(self, message):
        text = json.dumps(message)
        if self.verbose:
            print(">>", text, flush=True)
        await self.socket.send(text)

    async def receive(self):
        text = await asyncio.wait_for(self.socket.recv(), self.timeout)
        if self.verbose:
            print("<<", text.strip(), flush=True)
        return json.loads(text)

    async def take(self, accept):
        """The first message, kept or arriving, that accept() likes."""
        for i, message in enumerate(self.pending):
            if accept(message):
                return self.pending.pop(i)
        while True:
            message = await self.receive()
            if message.get("type") == "request":
                await self.answer(message)
                continue
            if accept(message):
                return message
            self.pending.append(message)

    async def answer(self, message):
        """A request of the BL (it asks which interfaces a peer serves): this client serves none."""
        reply = {"component": message.get("component"), "method": message.get("method"),
                 "token": message.get("token")}
        if message.get("method") == AVAILABILITY + ".GetAvailableInterfaces":
            reply.update(type="result", args={"list": []})
        else:
            reply.update(type="error", builtinError="InvalidMethod")
        await self.send(reply)

    async def send_request(self, component, method, args=None):
        """Sends a request whose answer is taken later (reply); its token."""
        self.next_token += 1
        token = self.next_token
        message = {"type": "request", "component": component, "method": method, "token": token}
        if args is not None:
            message["args"] = args
        await self.send(message)
        return token

    async def reply(self, token, method):
        reply = await self.take(lambda m: m.get("type") in ("result", "error")
                                and m.get("token") == token)
        if reply["type"] != "result":
            raise Failure("%s answered %s" % (method, json.dumps(reply)))
        return reply

    async def request(self, component, method, args=None):
        token = await self.send_request(component, method, args)
        return token, await self.reply(token, method)

    def drop(self, name):
        """Forgets the values of the signal received so far."""
        self.pending = [m for m in self.pending
                        if not (m.get("type") == "signal" and m.get("signal") == name)]

    def latest(self, name):
        """The newest value of the signal received so far, or None; the older ones go too."""
        values = [m for m in self.pending if m.get("type") == "signal" and m.get("signal") == name]
        self.drop(name)
        return values[-1] if values else None

    async def register(self, component, signal, force_send=True):
        # Once per connection: the BL answers a second registration of a signal with an
        # AlreadyRegistered error and nothing else, and a later wait for the signal would take
        # that error for a failure.
        if (component, signal) in self.registered:
            return
        self.registered.add((component, signal))
        await self.send({"type": "register", "component": component, "signal": signal,
                         "forceSend": force_send})

    async def signal(self, name, accept=lambda m: True):
        def wanted(message):
            if message.get("type") == "error" and message.get("signal") == name:
                raise Failure("%s: %s" % (name, json.dumps(message)))
            return message.get("type") == "signal" and message.get("signal") == name \
                and accept(message)
        return await self.take(wanted)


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
    """Guidance on the adopted route, once the BL says it is active; the caller has signed in
    to GuidanceActive."""
    await client.request(COMPONENT, GUIDANCE + ".StartGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is True)
    print("guidance active: true", flush=True)


def position_of(message):
    """The latitude and longitude of a PositionStatusInfo signal."""
    info = message.get("args", {}).get("positionStatusInfo", {})
    return info.get("latitude", 0.0), info.get("longitude", 0.0)


async def guided_demo(client, destination):
    """Guides a route to the destination and starts the demo drive on it: the PositionStatusInfo
    signal's name (signed in) and where the vehicle stood."""
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    status = POSITION + ".PositionStatusInfo"
    await client.register(COMPONENT, status, True)
    start = position_of(await client.signal(status, lambda m: not m.get("invalid")))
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
        latitude, longitude, info = where(await client.signal(status, lambda m: not m.get("invalid")))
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

    await client.signal(active, demo_mode(False))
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


async def served_interfaces(client):
    _, reply = await client.request("", AVAILABILITY + ".GetAvailableInterfaces")
    served = set()
    for entry in reply.get("args", {}).get("list", []):
        for interface in entry.get("interfaces", []):
            served.add((entry.get("component"), interface))
    return served


async def wait_until_served(client, interfaces):
    """Waits until the BL lists every one of the interfaces as served (a provider lists its
    interface once the manager side behind it is there)."""
    loop = asyncio.get_running_loop()
    deadline = loop.time() + client.timeout
    wanted = {(COMPONENT, interface) for interface in interfaces}
    while not wanted <= await served_interfaces(client):
        if loop.time() > deadline:
            raise Failure("the BL does not serve %s" % " and ".join(interfaces))
        await asyncio.sleep(0.1)


async def startup(client, initialize_args):
    # The interface is listed once its provider has reached the BL's Lifecycle.
    await wait_until_served(client, [LIFECYCLE])
    print("served:", LIFECYCLE, flush=True)

    state = LIFECYCLE + ".StateOfOperation"
    await client.register(COMPONENT, state, True)
    first = await client.signal(state)
    print("StateOfOperation:", first.get("args", {}).get("stateOfOperation"),
          "(no value yet)" if first.get("invalid") else "", flush=True)

    await client.request(COMPONENT, LIFECYCLE + ".Initialize", initialize_args)
    print("Initialize: accepted", flush=True)
    await client.signal(state, lambda m: m.get("args", {}).get("stateOfOperation") == "STARTED"
                        and not m.get("invalid"))
    print("StateOfOperation: STARTED", flush=True)

    token, reply = await client.request(COMPONENT, LIFECYCLE + ".GetVersion")
    if reply.get("token") != token:
        raise Failure("GetVersion answered with token %r" % reply.get("token"))
    version = reply.get("args", {}).get("apiVersion", {})
    print("GetVersion: %s.%s.%s %s (token %d)" % (
        version.get("MajorNum"), version.get("MinorNum"), version.get("MicroNum"),
        version.get("VersionString", ""), token), flush=True)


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
        message = await client.signal(status, lambda m: not m.get("invalid"))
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
        for velocity in await speed_socket_velocities(speed_port, count, client.timeout):
            print("speed socket: %d" % velocity, flush=True)
    if address:
        await client.register(COMPONENT, POSITION + ".PositionInfo", True)
        message = await client.signal(
            POSITION + ".PositionInfo",
            lambda m: not m.get("invalid") and m.get("args", {}).get("positionInfo", {}).get(
                "currentCity"))
        info = message["args"]["positionInfo"]
        print("address: %s %s, %s %s, %s, %s (%s)" % (
            info.get("currentStreet"), info.get("currentStreetNumber"), info.get("currentZipCode"),
            info.get("currentCity"), info.get("currentState"), info.get("currentCountry"),
            info.get("positionInfo")), flush=True)
        # The same address as the current location, at the vehicle's position.
        await client.register(COMPONENT, POSITION + ".CurrentLocation", False)
        await client.request(COMPONENT, POSITION + ".GetCurrentLocation")
        message = await client.signal(
            POSITION + ".CurrentLocation",
            lambda m: not m.get("invalid") and m.get("args", {}).get("locationInfo", {}).get(
                "currentCity"))
        info = message["args"]["locationInfo"]
        print("current location: %s, %s %s, %s %s, %s (%.4f %.4f)" % (
            info.get("currentStreet"), info.get("currentDistrict"), info.get("currentCity"),
            info.get("currentStateCode"), info.get("currentState"), info.get("currentCountryCode"),
            info.get("currentLatitude"), info.get("currentLongitude")), flush=True)
    if gnss:
        # The receiver's own snapshot carries its dilution of precision.
        await client.register(COMPONENT, POSITION + ".GnssDataInfo", True)
        message = await client.signal(
            POSITION + ".GnssDataInfo",
            lambda m: not m.get("invalid") and m.get("args", {}).get("gnssDataInfo", {}).get(
                "hdopValue"))
        info = message["args"]["gnssDataInfo"]
        print("gnss: %s %s %s, %d of %d satellites (%s), hdop %s" % (
            info.get("gnssDataInfo"), info.get("time"), info.get("gnssMode"),
            info.get("numberOfUsedSatellites"), info.get("numberOfVisibleSatellites"),
            info.get("satelliteTypeUsed"), info.get("hdopValue")), flush=True)


async def entry_list(client, category, storage, sorting):
    """One window of a category's entries, as the EntryList signal brings it."""
    await client.request(COMPONENT, MEMORY + ".RequestEntryList", {
        "category": category, "subGroup": "NONE", "subGroupValid": False, "startIndex": 0,
        "numElements": 50, "sortingAlgorithm": sorting, "freeTextSearchString": ""})
    message = await client.signal(MEMORY + ".EntryList",
                                  lambda m: m.get("args", {}).get("storageId") == storage
                                  and not m.get("invalid"))
    return message["args"]["destinationMemoryEntryList"]["entryList"]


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
        "userPoiIconData": {"size": 0, "imageDataBlob": [], "imageDataPtr": 0,
                            "imageFilePath": "", "type": "UNDEFINED", "transfer": "BLOB",
                            "id": 0, "idValid": False},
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
    print("last departure: %s %s %s" % (departure["name"], departure["latitude"],
                                        departure["longitude"]), flush=True)


async def entry_sounds(client):
    await client.register(COMPONENT, MEMORY + ".AddressbookMediaPath", True)
    message = await client.signal(MEMORY + ".AddressbookMediaPath", lambda m: not m.get("invalid"))
    sounds = message["args"]["addressbookMediaPathEntry"]
    print("entry sounds (%d):" % len(sounds), flush=True)
    for sound in sounds:
        print("  %s %s" % (sound["sound"], sound["addressbookMediaPath"]), flush=True)


async def addressbook(client, remove_first, change, store_home, last=False, sounds=False,
                      sound="NONE"):
    if sounds:
        await entry_sounds(client)
    await client.register(COMPONENT, MEMORY + ".EntryList", False)
    entries = await entry_list(client, "ADDRESS_BOOK", "STORAGEID_FAVOURITE",
                               "ALPHABETICAL_BY_NAME_ASC")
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
        await client.request(COMPONENT, MEMORY + ".RemoveEntry", {"entryId": [entries[0]["id"]]})
        left = await client.signal(
            MEMORY + ".EntryList",
            lambda m: m.get("args", {}).get("storageId") == "STORAGEID_FAVOURITE"
            and len(m["args"]["destinationMemoryEntryList"]["entryList"]) == len(entries) - 1)
        print("removed:", entries[0]["destination"]["name"], flush=True)
        show("address book", left["args"]["destinationMemoryEntryList"]["entryList"])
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


async def routes(client, store, destination, calculate_first, delete_first):
    await client.register(COMPONENT, MEMORY + ".StoredRoutes", False)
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
    listed = await stored_routes(client)
    show_routes(listed)
    if calculate_first and listed:
        for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "WaypointInfos"):
            await client.register(COMPONENT, ROUTING + "." + signal, False)
        await client.request(COMPONENT, ROUTING + ".StartStoredRouteCalculationWithDestinationMemoryId",
                             {"routeId": listed[0]["id"], "numberOfWaypointsToSkip": 0})
        final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                    lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
        info = calculation_info(await client.signal(ROUTING + ".RouteCalculationInfo"))
        print("calculated again: %s %s %s" % (listed[0]["name"], calculation_status(final), info),
              flush=True)
        if calculation_status(final) != "COMPLETED" or info != "ROUTE_AVAILABLE":
            raise Failure("the stored route was not calculated")
    if delete_first and listed:
        await client.request(COMPONENT, MEMORY + ".RemoveRoute", {"routeId": listed[0]["id"]})
        left = await client.signal(MEMORY + ".StoredRoutes",
                                   lambda m: len(routes_in(m)) == len(listed) - 1)
        print("removed:", listed[0]["name"], flush=True)
        show_routes(routes_in(left))


def tour_stop(name, latitude, longitude):
    """One TourElement: a named coordinate, no contact details, the criterion of the settings."""
    icon = {"size": 0, "imageDataBlob": [], "imageDataPtr": 0, "imageFilePath": "",
            "type": "UNDEFINED", "transfer": "BLOB", "id": 0, "idValid": False}
    return {"location": {"name": name,
                         "coordinate": {"latitude": latitude, "longitude": longitude},
                         "locationDetails": {"phoneNumber": "", "address": "", "icon": icon},
                         "locationDetailsValid": False},
            "routeCriterion": "FAST", "routeCriterionValid": False}


def calculation_status(message):
    return message.get("args", {}).get("routeCalculationStatus")


def calculation_info(message):
    return message.get("args", {}).get("routeCalculationInfo", {}).get("status")


async def calculate(client, name, latitude, longitude):
    """Starts a tour to one place and follows its status to the end; the final status and the
    calculation information that came with it."""
    await client.request(COMPONENT, ROUTING + ".StartTourCalculation",
                         {"tour": [tour_stop(name, latitude, longitude)]})
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    print("RouteCalculationStatus: IN_PROGRESS", flush=True)
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) != "IN_PROGRESS")
    print("RouteCalculationStatus:", calculation_status(final), flush=True)
    info = await client.signal(ROUTING + ".RouteCalculationInfo")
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
    print("applied " + route_settings_text(applied_criterion["args"]["routeCriteriaSettings"],
                                           applied_options["args"]["routeOptionsSettings"]),
          flush=True)


async def avoid_areas(client, area):
    """Adds the area (name, latitude, longitude, edge) when given; lists the stored ones."""
    await client.register(COMPONENT, ROUTING + ".AvoidAreaInfos", True)
    current = (await client.signal(ROUTING + ".AvoidAreaInfos"))["args"]["avoidAreaInfos"]
    if area is not None:
        name, latitude, longitude, edge = area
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


async def choose_route(client, index, by_routing=False):
    """The route of the set at index highlighted in the main view (Map HighlightRoute) and
    adopted (Map SelectHighlightedRoute, or Routing ActivateHighlightedRoute); prints its
    distance to the destination."""
    await client.register(COMPONENT, ROUTING + ".DistanceETAChanged", False)
    client.drop(ROUTING + ".DistanceETAChanged")
    await client.request(COMPONENT, MAP + ".HighlightRoute",
                         {"mapViewId": "PRIMARY", "routeIndex": index})
    if by_routing:
        await client.request(COMPONENT, ROUTING + ".ActivateHighlightedRoute")
    else:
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


async def more_routes(client, select=None, by_routing=False):
    """A set of routes for the calculated route's waypoints (with select, the route at that
    index of the set chosen), then the unused ones removed."""
    await client.request(COMPONENT, ROUTING + ".CalculateMoreRoutes")
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) != "IN_PROGRESS")
    info = (await client.signal(ROUTING + ".RouteCalculationInfo"))["args"]["routeCalculationInfo"]
    listed = len(info.get("routeCalculationInfoAlternatives", []))
    print("more routes: %s %s, %d routes listed" % (calculation_status(final), info.get("status"),
                                                    listed), flush=True)
    if calculation_status(final) != "COMPLETED" or listed < 2:
        raise Failure("no set of routes was calculated")
    if select is not None:
        if select >= listed:
            raise Failure("the set has no route %d" % select)
        await choose_route(client, select, by_routing)
    await client.request(COMPONENT, ROUTING + ".RemoveUnusedRoutes")


async def recalculate_route(client, operation="ReRouteCalculate", label="recalculation"):
    """Guidance on the route just calculated, then ReRouteCalculate (guidance ends and the
    route's waypoints are calculated again) or ReverseRoute (guidance ends and a route back to
    where the route was calculated is calculated), the status followed up to its end."""
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await start_guidance(client)
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "WaypointInfos"):
        client.drop(ROUTING + "." + signal)
    await client.request(COMPONENT, ROUTING + "." + operation)
    await client.signal(ROUTING + ".RouteCalculationStatus",
                        lambda m: calculation_status(m) == "IN_PROGRESS")
    print("%s: IN_PROGRESS" % label, flush=True)
    final = await client.signal(ROUTING + ".RouteCalculationStatus",
                                lambda m: calculation_status(m) not in ("IN_PROGRESS", None))
    info = await client.signal(ROUTING + ".RouteCalculationInfo")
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
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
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
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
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
    await client.request(COMPONENT, ROUTING + ".CalculateMoreRoutes")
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


async def route(client, destination, unreachable, cancel, alternatives=False, recalculate=False,
                toll=False, reverse=False, jam_ahead_metres=None, select=None,
                toll_list=False):
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo", "RouteCalculationErrorInfo",
                   "WaypointInfos", "DistanceETAChanged", "RouteCalculationSuccess"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await client.register(COMPONENT, GUIDANCE + ".DestinationInfos", False)
    if toll:
        await client.register(COMPONENT, GUIDANCE + ".ArrivalInfos", False)
    if toll or toll_list:
        await client.register(COMPONENT, GUIDANCE + ".ArrivalInfosAlternatives", False)
    status, info = await calculate(client, "destination", destination[0], destination[1])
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
    eta = await client.signal(ROUTING + ".DistanceETAChanged",
                              lambda m: m.get("args", {}).get("wayPointDatas"))
    last = eta["args"]["wayPointDatas"][-1]
    if last["distinationToEndMeter"] <= 0 or last["arriveTime"] <= 0:
        raise Failure("no distance or time to the destination: %s" % json.dumps(last))
    print("distance: %d m (%s), time: %d s, arrival: %d" % (
        last["distinationToEndMeter"], last["distinationToEnd"], last["arriveTime"],
        last["etaTime"]), flush=True)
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
        await more_routes(client, select, by_routing=True)
        if select is not None:
            # Guidance on the route chosen from the set.
            await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
            await start_guidance(client)
    if unreachable:
        status, info = await calculate(client, "no roads", 88.0, 10.0)
        code = await client.signal(ROUTING + ".RouteCalculationErrorInfo")
        code = code.get("args", {}).get("calculationErrorCode")
        print("unreachable: %s %s %s" % (status, info, code), flush=True)
        if status != "COMPLETED" or info != "STATUS_ERROR" or code != "UNREACHABLE_DESTINATION":
            raise Failure("the calculation without roads did not fail as unreachable")
    if cancel:
        # Far enough for the calculation to take a while.
        await client.request(COMPONENT, ROUTING + ".StartTourCalculation",
                             {"tour": [tour_stop("far away", 52.52, 13.40)]})
        await client.signal(ROUTING + ".RouteCalculationStatus",
                            lambda m: calculation_status(m) == "IN_PROGRESS")
        print("RouteCalculationStatus: IN_PROGRESS", flush=True)
        await client.request(COMPONENT, ROUTING + ".CancelRouteCalculation")
        final = await client.signal(ROUTING + ".RouteCalculationStatus")
        info = await client.signal(ROUTING + ".RouteCalculationInfo")
        print("cancelled: %s %s" % (calculation_status(final), calculation_info(info)), flush=True)
        if calculation_status(final) != "UNDEFINED" or calculation_info(info) != "NOT_STARTED":
            raise Failure("the calculation did not end as cancelled")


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
    for name in (pair_name, page_name):
        await client.register(COMPONENT, name, False)
    await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayEntryExit")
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
    """Stores the station as one of the user's own and sees it in the list."""
    await client.register(COMPONENT, EVCS + ".EvCsPPoiInfos", False)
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
    _, reply = await client.request(COMPONENT, EVCS + ".RequestEvCsPPoiInfos")
    await client.signal(EVCS + ".EvCsPPoiInfos")
    print("own charging stations: %d (%s)" % (len(stations), reply["args"]["evCsPPoiStatusCode"]),
          flush=True)
async def speak(client, count):
    """The announcement parts the navigation pushes to the speech-dialogue side, one line each:
    its type, whether it was spoken at once, and its texts or record files."""
    # The value held so far comes first (the default, marked invalid, before any announcement):
    # from then on every part reaches this client.
    await client.register(COMPONENT, SPEECH + ".Announcements", True)
    await client.signal(SPEECH + ".Announcements")
    print("listening to", SPEECH + ".Announcements", flush=True)
    heard = 0
    while heard < count:
        message = await client.signal(SPEECH + ".Announcements")
        args = message.get("args", {})
        # The value held before the first announcement.
        if not args.get("contexts"):
            continue
        kind = "file" if args.get("announcementType") == "NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE" \
            else "text"
        print("announcement %s%s: %s" % (kind, " (immediate)" if args.get("immediate") else "",
                                         " | ".join(args["contexts"])), flush=True)
        heard += 1
async def middleware(client, heartbeats, language, lifecycle_language=None, navi_start=False):
    """The head unit's side of the middleware exchange: a heartbeat, which starts the
    navigation's link to the middleware, then the middleware reporting itself connected
    (NotifyConnected), then the other heartbeats (the first two before the start-up exchange
    are answered but not passed on); with a language, the head unit's system language as the
    navigation passes it on (NotifySystemLanguage), waited for until it is that one; with a
    lifecycle language, the navigation's own system language (Lifecycle SystemLanguageChanged,
    language codes such as RUSSIAN) waited for until it has been each of them in turn."""
    connected = MIDDLEWARE + ".NotifyConnected"
    spoken = MIDDLEWARE + ".NotifySystemLanguage"
    system = LIFECYCLE + ".SystemLanguageChanged"
    await client.register(COMPONENT, connected, True)
    await client.register(COMPONENT, spoken, True)
    # The values held so far.
    await client.signal(connected)
    await client.signal(spoken)
    if lifecycle_language is not None:
        await client.register(COMPONENT, system, True)
        await client.signal(system)
    visible = MAP + ".MapVisibleAfterNaviStart"
    if navi_start:
        # Every map view sends its empty value at the sign-in: those are let pass.
        await client.register(COMPONENT, visible, True)
        await client.signal(visible)
        while True:
            try:
                await asyncio.wait_for(client.signal(visible), 1.0)
            except asyncio.TimeoutError:
                break
    await client.request(COMPONENT, MIDDLEWARE + ".HeartBeat")
    await client.signal(connected)
    print("middleware connected", flush=True)
    for _ in range(heartbeats - 1):
        await client.request(COMPONENT, MIDDLEWARE + ".HeartBeat")
    print("heartbeats answered: %d" % heartbeats, flush=True)
    while language is not None:
        value = (await client.signal(spoken)).get("args", {}).get("systemLanguage")
        print("system language: %s" % value, flush=True)
        if value == language:
            break
    for wanted in lifecycle_language or []:
        while True:
            value = (await client.signal(system)).get("args", {}).get("LanguageCode")
            print("lifecycle language: %s" % value, flush=True)
            if value == wanted:
                break
    if navi_start:
        view = (await client.signal(visible)).get("args", {}).get("mapViewId")
        print("map visible after navi start: %s" % view, flush=True)


async def speak_address(client, levels, set_location):
    """A spoken address as the speech-dialogue side hands it over (Speech SdsCheckAddress):
    prints the part the navigation confirmed with its options and the levels it asks for next;
    when a house number is asked for, the house numbers it offers (RequestSdsHouseNumberPatterns);
    with set_location the matched address becomes the current location."""
    name = SPEECH + ".CurrentSDSAddressWithOptions"
    await client.register(COMPONENT, name, True)
    await client.signal(name)
    elements = [{"addressElementType": kind, "data": data, "elementOptions": {"isAmbiguous": False}}
                for kind, data in levels if data]
    await client.request(COMPONENT, SPEECH + ".SdsCheckAddress",
                         {"sdsAddress": {"addressElements": elements}})
    value = (await client.signal(name))["args"]["sdsAddressWithOptions"]
    confirmed = ["%s %s" % (e["addressElementType"], e["data"])
                 for e in value["address"]["addressElements"]]
    options = value["addressOptions"]
    print("confirmed: %s" % (", ".join(confirmed) or "nothing"), flush=True)
    print("navigable: %s, removed a level: %s, more levels: %s, house number valid: %s" % tuple(
        str(bool(options.get(key))).lower() for key in (
            "isNavigable", "hasRemovedInvalidEntry", "areMoreEntriesPossible",
            "isHousenumberValid")), flush=True)
    print("next: %s" % (", ".join(value.get("addressElementTypes", [])) or "nothing"), flush=True)
    if options.get("isHousenumberAvailable") and not options.get("isHousenumberValid"):
        patterns_name = SPEECH + ".SdsHouseNumberPatternsInfo"
        await client.register(COMPONENT, patterns_name, True)
        await client.signal(patterns_name)
        await client.request(COMPONENT, SPEECH + ".RequestSdsHouseNumberPatterns")
        patterns = (await client.signal(patterns_name))["args"]["sdsHouseNumberPatternsInfos"]
        print("house numbers: %s (from %s to %s)" % (", ".join(patterns.get("patterns", [])),
                                                     patterns.get("minimum", ""),
                                                     patterns.get("maximum", "")), flush=True)
    if set_location:
        for signal in ("CurrentLocationString", "LocationDetails"):
            await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
        await set_current_location(client, COMPONENT, SPEECH + ".SetLocationWithSdsInput")


async def voice_guidance(client, via, destination, quiet, stop=False):
    """Voice guidance as the speech-dialogue side hears it: a route through the stops and
    guidance on it; every announcement the navigation speaks (Speech Announcements) is printed
    as it comes; after the first one the current announcement is asked for again (Guidance
    RetriggerAcousticOutput) and heard once more, or with stop guidance is stopped while it is
    spoken; listening ends when guidance has ended and `quiet` seconds passed without
    an announcement."""
    await client.register(COMPONENT, SPEECH + ".Announcements", True)
    await client.signal(SPEECH + ".Announcements")
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await calculate_tour(client, via, destination)
    await start_guidance(client)
    names = (SPEECH + ".Announcements", GUIDANCE + ".GuidanceActive")
    repeated = False
    guiding = True
    while True:
        try:
            message = await asyncio.wait_for(
                client.take(lambda m: m.get("type") == "signal" and m.get("signal") in names),
                client.timeout if guiding else quiet)
        except asyncio.TimeoutError:
            if guiding:
                raise Failure("guidance went quiet before its end")
            break
        args = message.get("args", {})
        if message["signal"] == GUIDANCE + ".GuidanceActive":
            if args.get("isGuidanceActive") is False and guiding:
                guiding = False
                print("guidance active: false", flush=True)
            continue
        if not args.get("contexts") or args.get("announcementType") != \
                "NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT":
            continue
        print("announcement: %s" % " | ".join(args["contexts"]), flush=True)
        if not repeated and guiding:
            repeated = True
            if stop:
                await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
                print("guidance stopped", flush=True)
                continue
            await client.request(COMPONENT, GUIDANCE + ".RetriggerAcousticOutput")
            print("repeat requested", flush=True)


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
        await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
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
    (the icons are drawn again in its colours); the hospitals' POI category switched on and off;
    a circular geo fence, gone again once the view follows the vehicle."""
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
    """Shows the main view as a route overview, calculates a route there and shows it without
    alternatives; then adds an avoid area (name, latitude, longitude, edge) and deletes it again.
    What the map draws is the engine's to show; the stand-in journals it."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    await set_main_view(client, "ROUTE_OVERVIEW")
    status, info = await calculate(client, "destination", destination[0], destination[1])
    if status != "COMPLETED" or info != "ROUTE_AVAILABLE":
        raise Failure("the route was not calculated: %s %s" % (status, info))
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


async def map_avoid(client, preview, add, edit_to, delete):
    """The driver's avoid areas in the main view: the preview (latitude, longitude, edge in
    metres) shown and removed; an area added from the overlay's extent (name, from x, to x),
    edited to a new right edge, hidden and shown again; the stored areas listed; the one with
    the name given deleted."""
    await set_main_view(client, "CARSOR")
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


async def map_touch(client, wait):
    """Lets the main view follow the finger and report taps; prints the first tap the view
    reports and, once a drag has panned the map, how far its centre moved."""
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
    info = (await map_value(client, "TouchEventInfo",
                            lambda a: a["touchEventInfo"]["touchGestureType"] == "TAPPED"))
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


def lanes_text(lanes):
    """The lanes left to right: R recommended, - not."""
    return "".join("R" if lane.get("laneStatus") == "RECOMMENDED" else "-" for lane in lanes)


def arrivals_text(infos):
    """Every destination's remaining distance and time, the next one marked."""
    current = infos.get("currentDestinationIndex", 0)
    return "; ".join("%s%d: %d m (%s), %d s (%s)" % (
        "*" if i == current else "", i + 1, e.get("distanceToDest", 0),
        e.get("distanceToDestination"), e.get("timeToDest", 0), e.get("timeToDestination"))
        for i, e in enumerate(infos.get("arrivalInfos", [])))


async def guide(client, via, destination, stop, arrivals=False, views=False, countdown=False,
                decisions=False):
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    for signal in ("GuidanceActive", "NextManeuverInfos", "LaneInfos", "ArrivalInfos",
                   "FinalDestinationReached", "ManeuverViewInfo"):
        await client.register(COMPONENT, GUIDANCE + "." + signal, False)
    await calculate_tour(client, via, destination)
    print("RouteCalculationStatus: COMPLETED", flush=True)
    await start_guidance(client)
    # What came before guidance was active is the calculated route's own arrival (the engine's
    # overview, its toll), not the guided one.
    client.drop(GUIDANCE + ".ArrivalInfos")

    names = [GUIDANCE + "." + n for n in ("NextManeuverInfos", "LaneInfos", "ArrivalInfos",
                                          "FinalDestinationReached", "GuidanceActive",
                                          "ManeuverViewInfo")]
    shown_street, shown_distance, shown_index = None, None, None
    shown_symbol = None
    shown_view = None
    decision_lanes = ""
    while True:
        message = await client.take(lambda m: m.get("type") == "signal" and m.get("signal") in names)
        name = message["signal"].rpartition(".")[2]
        args = message.get("args", {})
        if name == "LaneInfos":
            # A decision point's lanes; the next maneuver's come inside NextManeuverInfos.
            lanes = lanes_text(args.get("laneInfos", {}).get("LaneInfos", []))
            if decisions and lanes != decision_lanes:
                print("decision lanes: %s" % (lanes or "none"), flush=True)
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
                print("guidance view: %s of maneuver %d" % (kind, info.get("maneuverId", 0)),
                      flush=True)
            elif shown_view:
                shown_view = None
                print("guidance view: none", flush=True)
        elif name == "GuidanceActive" and args.get("isGuidanceActive") is False:
            print("guidance active: false", flush=True)
            break
    # Nothing of the drive stays on show.
    if shown_street:
        raise Failure("the next maneuver outlived guidance: %s" % shown_street)


def append_request(path, line):
    """A line for one of the host's stand-ins, appended to the request file it reads."""
    if not path:
        raise Failure("no request file named (--requests, or the host's environment variable)")
    with open(path, "a") as requests:
        requests.write(line + "\n")


async def off_route(client, destination, requests):
    """Guidance to the destination; then the vehicle leaves the route (the stand-in engine's
    positioning reads "off_route" from its request file, QZ_POS_REQUESTS): NotifyActiveRouteChange
    says off the route, and on it again once the engine guides a route anew; guidance is then
    stopped."""
    name = GUIDANCE + ".NotifyActiveRouteChange"
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await client.register(COMPONENT, name, True)
    first = await client.signal(name)
    print("off route: %s" % json.dumps(first.get("args", {}).get("isOffRoute")), flush=True)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    append_request(requests, "off_route")
    await client.signal(name, lambda m: m.get("args", {}).get("isOffRoute") is True)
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
    name = GUIDANCE + ".Carplay"
    await client.register(COMPONENT, name, True)
    first = await client.signal(name)
    print("carplay demo on: %s" % json.dumps(first.get("args", {}).get("isDemoOn")), flush=True)
    connected = MIDDLEWARE + ".NotifyConnected"
    await client.register(COMPONENT, connected, True)
    await client.signal(connected)
    await client.request(COMPONENT, MIDDLEWARE + ".HeartBeat")
    await client.signal(connected)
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

    await stop_navi(["StopNavi"])
    status, start = await guided_demo(client, destination)
    await client.signal(status, lambda m: not m.get("invalid") and position_of(m) != start)
    print("demo drive running", flush=True)
    await stop_navi(["StartNavi", "StopNavi"], until=True)
    await client.request(COMPONENT, POSITION + ".StopDemo")
    print("demo drive stopped", flush=True)


async def start_guided_tour(client, via, destination, names):
    """The tour calculated and guided, the named signals signed in to first."""
    for signal in ("RouteCalculationStatus", "RouteCalculationInfo"):
        await client.register(COMPONENT, ROUTING + "." + signal, False)
    for name in list(names) + [GUIDANCE + ".GuidanceActive"]:
        await client.register(COMPONENT, name, False)
    await calculate_tour(client, via, destination)
    await start_guidance(client)


async def while_guided(client, names, follow):
    """Hands each value of the named signals to follow(name, args) until guidance ends."""
    watched = tuple(names) + (GUIDANCE + ".GuidanceActive",)
    while True:
        message = await client.take(lambda m: m.get("type") == "signal" and
                                    m.get("signal") in watched)
        args = message.get("args", {})
        if message["signal"] == GUIDANCE + ".GuidanceActive":
            if args.get("isGuidanceActive") is False:
                print("guidance active: false", flush=True)
                return
            continue
        follow(message["signal"], args)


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


async def drive(client, via, destination, page_size, points=None):
    """Guidance with the maneuver list: the whole list ahead, its pages, and the entries going
    as the car passes them; with points (metres before the destination) also the travel time
    to each point ahead, until the car has passed it."""
    await start_guided_tour(client, via, destination, [
        GUIDANCE + "." + signal for signal in ("GuidanceManeuverList", "DistanceTraveTimeList")])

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
    await while_guided(client, (GUIDANCE + ".GuidanceManeuverList",
                                GUIDANCE + ".DistanceTraveTimeList"), follow)
    last = seen["last"]
    if last is None or last.get("maneuverInfoList"):
        last = (await client.signal(GUIDANCE + ".GuidanceManeuverList",
                                    lambda m: not m.get("args", {}).get("maneuverInfoList")))["args"]
    print("maneuver list: empty", flush=True)


def route_list_entry_text(info):
    """One route-list entry: what and where it is, how far and long from the car, how long."""
    return "%s %s in %d m (%d s), %d m long" % (
        info.get("elementType"), info.get("roadInfo") or "-",
        info.get("distanceToStartOfElementAsValue", 0), info.get("timeToStartOfElementSecond", 0),
        info.get("lengthOfElementAsValue", 0))


async def route_list(client, via, destination, page_size, avoid=None, stop=False):
    """Guidance with the route list: the whole list, its pages, and the list shrinking as the
    car passes its entries. With avoid, the entry of that indexInRouteList is avoided instead
    of watching the drive: the route is recalculated round it (longer), the list is to be asked
    for again, and the cancel brings the route back."""
    await start_guided_tour(client, via, destination,
                            [ROUTING + ".DistanceETAChanged", ROUTING + ".RouteListInfos"])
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
            if total in (0, 0xFFFF) or start >= total:
                return False
            wanted = total - start if count == 0 else min(count, total - start)
            return len(listed) == wanted and (start == 0 or
                                              listed[0].get("indexInRouteList") == start - 1)
        return infos(await client.signal(ROUTING + ".RouteListInfos", answers))

    # The list comes once the road book and its travel times are in: ask until it has entries.
    for attempt in range(40):
        whole = await window(0, 0)
        if whole["totalNumberOfElements"] > 1:
            break
        await asyncio.sleep(0.25)
    entries = whole["routeListElementInfos"][1:]
    print("route list: %d entries" % len(entries), flush=True)
    for info in entries:
        print("  " + route_list_entry_text(info), flush=True)
    # The turn each entry shows: a road's turn at its end, a stop's flag.
    print("turn icons: %s" % ", ".join(str(e.get("turnListIconType")) for e in entries), flush=True)
    for first in range(0, len(entries), page_size):
        page = await window(first + 1, page_size)
        print("page from %d: %s" % (first, ", ".join(
            e.get("roadInfo") or "-" for e in page["routeListElementInfos"])), flush=True)

    if avoid is not None:
        await avoid_route_list_element(client, avoid, entries, (via, destination) if stop else None)
        await client.request(COMPONENT, ROUTING + ".StopRouteListInfo", {"indexAlternative": 0})
        print("route list stopped", flush=True)
        return

    # Watch the whole list as the car drives: passed entries leave it.
    await window(0, 0)
    shown = [e.get("roadInfo") for e in entries]

    def follow(name, args):
        listed = args.get("routeListInfos", {}).get("routeListElementInfos", [])[1:]
        if args.get("routeListInfos", {}).get("totalNumberOfElements") in (0, 0xFFFF) or not listed:
            return
        names = [e.get("roadInfo") for e in listed]
        # The list keeps the entries ahead: what went is at its front.
        while len(shown) > len(names):
            print("passed: %s (%d left, next %s)" % (
                shown.pop(0), len(shown), route_list_entry_text(listed[0])), flush=True)
    await while_guided(client, (ROUTING + ".RouteListInfos",), follow)
    await client.request(COMPONENT, ROUTING + ".StopRouteListInfo", {"indexAlternative": 0})
    print("route list stopped", flush=True)


def highway_list_entry_text(info):
    """One highway-list entry: what and which facility it is, how far and long from the car."""
    return "%s %s in %d m (%d s)" % (
        info.get("elementType"), info.get("nameOfElement") or "-",
        info.get("remainingDistanceMeter", 0), info.get("remainingSecondTime", 0))


async def highway_list(client, destination, page_size):
    """Guidance with the highway list: the route's first motorway entry and last exit, then,
    once the car is on the motorway, the facilities ahead up to where it leaves it, their
    pages, each as the car passes it; stopped at the end."""
    pair_name = ROUTE_INFOS + ".HighwayDefaultEntryExitElementInfo"
    await start_guided_tour(client, None, destination, [ROUTE_INFOS + ".HighwayListInfos", pair_name])
    await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayListInfo")
    # Where the route enters the motorway and leaves it, as the entry/exit input defaults to.
    await client.request(COMPONENT, ROUTE_INFOS + ".StartHighwayEntryExit")

    def both_ends(message):
        pair = message["args"]["highwayDefaultEntryExitElementInfo"]
        return bool(pair["nameOfEntryElement"] and pair["nameOfExitElement"])
    ends = await client.signal(pair_name, both_ends)

    def infos(message):
        return message.get("args", {}).get("highwayListInfos", {})

    async def window(start, count):
        # The list answering this request: its window starts at start.
        await client.request(COMPONENT, ROUTE_INFOS + ".RequestHighwayList",
                             {"startIndex": start, "numOfElements": count})

        def answers(message):
            listed = infos(message).get("highwayListElements", [])
            total = infos(message).get("totalNumberOfElements", 0)
            return total > start and infos(message).get("activeElementIndex") == start and \
                len(listed) == min(count, total - start)
        return infos(await client.signal(ROUTE_INFOS + ".HighwayListInfos", answers))

    # The list fills once the car is on the motorway; till then it comes empty.
    entries = (await window(0, 100))["highwayListElements"]
    # By now the road book's scan of the route has long named them.
    newer = client.latest(pair_name)
    if newer is not None and both_ends(newer):
        ends = newer
    print("first entry and last exit: %s" % highway_pair_text(ends), flush=True)
    print("highway list: %d entries" % len(entries), flush=True)
    for info in entries:
        print("  " + highway_list_entry_text(info), flush=True)
    # What is paid where, and how congested the road is at each facility.
    for info in entries:
        print("  %s: toll %s, congestion %d %%, turn %s" % (
            info.get("nameOfElement") or "-", info.get("tollOfElement") or "-",
            info.get("congestionDegree", 0), info.get("turnIconType")), flush=True)
    for first in range(0, len(entries), page_size):
        page = await window(first, page_size)
        print("page from %d: %s" % (first, ", ".join(
            e.get("nameOfElement") or "-" for e in page["highwayListElements"])), flush=True)

    # Watch the list as the car drives: passed facilities leave its front.
    await window(0, 100)
    shown = [e.get("nameOfElement") for e in entries]

    def follow(name, args):
        names = [e.get("nameOfElement")
                 for e in args.get("highwayListInfos", {}).get("highwayListElements", [])]
        while len(shown) > len(names):
            print("passed: %s (%d left)" % (shown.pop(0), len(shown)), flush=True)
    await while_guided(client, (ROUTE_INFOS + ".HighwayListInfos",), follow)
    client.drop(ROUTE_INFOS + ".HighwayListInfos")
    await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayEntryExit")
    await client.request(COMPONENT, ROUTE_INFOS + ".StopHighwayListInfo")
    stopped = infos(await client.signal(ROUTE_INFOS + ".HighwayListInfos"))
    print("highway list stopped: %d entries" % len(stopped.get("highwayListElements", [])),
          flush=True)


async def road(client, destination):
    """Guidance along the motorway with the road the vehicle is on, each as it changes: whether
    it is a highway and its speed limit (Guidance), and the intersection of the position's
    address (Position PositionInfo: the decision point, road name or number guidance knows);
    after guidance the intersection is the address's own again."""
    highway, limit = GUIDANCE + ".RoadOnHighway", GUIDANCE + ".SpeedLimit"
    address = POSITION + ".PositionInfo"
    await start_guided_tour(client, None, destination, [highway, limit])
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
    await while_guided(client, (highway, limit, address), follow)
    # The address is looked at every few seconds: its next value once the guidance texts went.
    during = shown.get("intersection")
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
    await start_guided_tour(client, None, destination, [GUIDANCE + ".RouteUpdateForDRG"])

    def proposed(message):
        proposal = message.get("args", {}).get("routeUpdateForDRG", {})
        return proposal.get("shortenTimeValid") or proposal.get("shortenDistanceValid")
    message = await client.signal(GUIDANCE + ".RouteUpdateForDRG", proposed)
    print(detour_text(message["args"]["routeUpdateForDRG"]), flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def avoid_route_list_element(client, index, entries, end_with=None):
    """AvoidRouteListElements for one entry of the list: the list asks to be requested again
    once the route round the entry is calculated, and the route is longer; then the cancel,
    after which the route is as long as before. With end_with (the tour's via and destination)
    guidance is stopped instead of the cancel, which ends the route and its avoidance: the tour
    calculated again is as long as before."""
    def reload(message):
        return message.get("args", {}).get("routeListInfos", {}).get("totalNumberOfElements") == 0xFFFF

    length = destination_metres(await client.signal(ROUTING + ".DistanceETAChanged"))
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


def reminder_text(settings):
    reminder = settings.get("speedLimitReminderSettings", {})
    return "speed limit reminder: %s, highway %s, expressway %s, other roads %s" % (
        "on" if reminder.get("isSwitchOn") else "off", reminder.get("highwaySpeed"),
        reminder.get("expresswaySpeed"), reminder.get("normalwaySpeed"))


def camera_type(message):
    return message.get("args", {}).get("cameraType", "CAMERA_UMKNOWN")


async def safety(client, destination, wrong_way, cameras=0, end_demo=False):
    await client.register(COMPONENT, SAFETY + ".SafetySettings", True)
    await client.register(COMPONENT, SAFETY + ".SafeDrivingEventFlags", True)
    if cameras:
        await client.register(COMPONENT, SAFETY + ".CameraTypeAndSpeed", True)
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    current = await client.signal(SAFETY + ".SafetySettings")
    settings = current.get("args", {}).get("safetySettings", {})
    print(reminder_text(settings), flush=True)
    # Switched on and applied: the settings come back with the reminder on.
    await switch_reminder(client, settings, True)

    await calculate_tour(client, None, destination)
    await start_guidance(client)
    if end_demo:
        await client.request(COMPONENT, POSITION + ".StartDemo")
        print("demo drive started", flush=True)

    if wrong_way:
        events = await client.signal(
            SAFETY + ".SafeDrivingEventFlags",
            lambda m: m.get("args", {}).get("safeDrivingEventFlags", 0) & 1)
        print("safe driving events: %d (wrong way)" % events["args"]["safeDrivingEventFlags"],
              flush=True)
        await client.request(COMPONENT, SAFETY + ".ClearSafeDrivingEventFlag",
                             {"flag": "WRONGWAY_DRIVING"})
        await client.signal(SAFETY + ".SafeDrivingEventFlags",
                            lambda m: not m.get("args", {}).get("safeDrivingEventFlags", 0) & 1)
        print("wrong-way warning cancelled", flush=True)
    for _ in range(cameras):
        camera = await client.signal(SAFETY + ".CameraTypeAndSpeed",
                                     lambda m: camera_type(m) != "CAMERA_UMKNOWN")
        print("traffic camera: %s, limit %s km/h" % (camera_type(camera),
                                                     camera["args"].get("limitedSpeed")),
              flush=True)
        if end_demo:
            # The end of the demo drive takes the camera's warning along.
            await client.request(COMPONENT, POSITION + ".StopDemo")
            print("demo drive ended", flush=True)
            break
        await client.signal(SAFETY + ".CameraTypeAndSpeed",
                            lambda m: camera_type(m) == "CAMERA_UMKNOWN")
        print("traffic camera passed", flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def switch_reminder(client, settings, on):
    """The speed-limit reminder switched on or off in the settings and applied; the settings as
    they come back (the caller has signed in to SafetySettings)."""
    settings.setdefault("speedLimitReminderSettings", {})["isSwitchOn"] = on
    client.drop(SAFETY + ".SafetySettings")
    await client.request(COMPONENT, SAFETY + ".UpdateSettings", {"settings": settings})
    await client.request(COMPONENT, LIFECYCLE + ".ApplySettings")
    applied = await client.signal(
        SAFETY + ".SafetySettings",
        lambda m: m.get("args", {}).get("safetySettings", {})
        .get("speedLimitReminderSettings", {}).get("isSwitchOn") is on)
    print(reminder_text(applied["args"]["safetySettings"]), flush=True)
    return applied["args"]["safetySettings"]


def vehicle_speed(message):
    return message.get("args", {}).get("positionStatusInfo", {}).get("speed", 0.0)


async def over_the_reminder(client, limit, seconds):
    """Waits until every PositionStatusInfo for `seconds` has shown the vehicle faster than the
    limit (the caller has signed in to it)."""
    status = POSITION + ".PositionStatusInfo"
    since = None
    deadline = time.monotonic() + 120
    while since is None or time.monotonic() - since < seconds:
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure("the vehicle did not drive faster than %s for %d s" % (limit, seconds))
        message = await asyncio.wait_for(client.signal(status, lambda m: not m.get("invalid")), left)
        if vehicle_speed(message) <= limit:
            since = None
        elif since is None:
            since = time.monotonic()
    print("faster than the other roads' reminder speed (%s) for %d s" % (limit, seconds),
          flush=True)


async def reminder_drive(client, destination, seconds, demo):
    """A drive over the reminder speed with the reminder on: guided at the road's pace, or with
    --demo as a demo drive (StartDemo) at the same pace (SetDemoSpeed 100). The reminder is on
    while the vehicle has driven faster than the other roads' reminder speed (the stand-in's
    roads are such roads) for `seconds`, and off again before the drive ends (and before the
    demo drive, which would otherwise outlast guidance); what it spoke is the host's (its audio
    player's journal)."""
    await client.register(COMPONENT, SAFETY + ".SafetySettings", True)
    await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.register(COMPONENT, POSITION + ".PositionStatusInfo", True)
    current = await client.signal(SAFETY + ".SafetySettings")
    settings = current.get("args", {}).get("safetySettings", {})
    print(reminder_text(settings), flush=True)
    await calculate_tour(client, None, destination)
    await start_guidance(client)
    if demo:
        await client.request(COMPONENT, POSITION + ".StartDemo")
        await client.request(COMPONENT, POSITION + ".SetDemoSpeed", {"demoSpeed": 100})
        print("demo drive started at the road's pace", flush=True)
    settings = await switch_reminder(client, settings, True)
    client.drop(POSITION + ".PositionStatusInfo")
    limit = settings.get("speedLimitReminderSettings", {}).get("normalwaySpeed", 0)
    await over_the_reminder(client, limit, seconds)
    await switch_reminder(client, settings, False)
    if demo:
        # A demo drive lasts until StopDemo (or the destination), whatever guidance does.
        await client.request(COMPONENT, POSITION + ".StopDemo")
        print("demo drive ended", flush=True)
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


def result_page(message):
    return message.get("args", {}).get("locationInfos", {})


async def search_page(client, start, count):
    """Asks for a window of the results; the page that answers it (one with results, or the
    empty one of a search that found nothing)."""
    await client.request(COMPONENT, SEARCH + ".RequestFreeTextSearchResults",
                         {"startIndex": start, "numElements": count, "filterType": "COMBINED"})
    return result_page(await client.signal(
        SEARCH + ".FreeTextSearchResultInfos",
        lambda m: result_page(m).get("locationInfos")
        or not result_page(m).get("areResultsOutstanding", False)))


async def search(client, text, page_size, pages, route=False, history=None, clear_history=False):
    for signal in ("FreeTextSearchResultInfos", "FreeTextSearchResultDetails"):
        await client.register(COMPONENT, SEARCH + "." + signal, False)
    await client.request(COMPONENT, SEARCH + ".StartFreeTextSearchInput", {
        "searchType": "COMBINED",
        "searchScope": {"type": "AROUND_CURRENT_VEHICLE_POSITION", "waypointIndex": 0,
                        "searchRadius": "DEFAULT_AREA"},
        "searchSource": "OFFLINE",
        "context": {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0}})
    await client.request(COMPONENT, SEARCH + ".SetFreeTextSearchString", {"searchString": text})
    first = None
    shown = 0
    for number in range(pages):
        page = await search_page(client, number * page_size, page_size)
        elements = page.get("locationInfos", [])
        print("page %d: %d of %d results" % (number + 1, len(elements),
                                             page.get("countOfAllLocations", 0)), flush=True)
        for element in elements:
            print("  [%d] %s, %s (%s)" % (element["index"], element["elementName"],
                                          element.get("distance", ""),
                                          element.get("description", "")), flush=True)
        shown += len(elements)
        if first is None and elements:
            first = elements[0]
        if shown >= page.get("countOfAllLocations", 0):
            break
    if first is None:
        print("no results", flush=True)
    else:
        # The details of a result of the page shown last: its element as the page gave it.
        await client.request(COMPONENT, SEARCH + ".RequestFreeTextSearchResultDetails",
                             {"locationInfo": elements[0]})
        details = await client.signal(SEARCH + ".FreeTextSearchResultDetails")
        lines = details.get("args", {}).get("locationDetailInfos", {}).get("locationDetails", [])
        print("details of [%d] %s:" % (elements[0]["index"], elements[0]["elementName"]),
              flush=True)
        for line in lines:
            print("  %s: %s" % (line.get("typeName") or line.get("type"), line.get("content")),
                  flush=True)
        if route:
            # The chosen result becomes the current location at once, before its details.
            for signal in ("CurrentLocationString", "LocationDetails"):
                await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
            where = await set_current_location(client, COMPONENT,
                                               SEARCH + ".SetLocationWithFreeTextSearchResult",
                                               {"locationInfo": elements[0]})
            await route_to(client, where)
    await client.request(COMPONENT, SEARCH + ".LeaveFreeTextSearchInput")
    print("left the search input", flush=True)
    if history is not None:
        _, reply = await client.request(COMPONENT, SEARCH + ".CustomSearchHistory",
                                        {"matchText": history})
        print("history '%s': %s" % (history, " | ".join(reply.get("args", {})
                                                        .get("historyInfos", []))), flush=True)
    if clear_history:
        await client.request(COMPONENT, SEARCH + ".ClearFreeTextSearchHistory")
        print("history cleared", flush=True)


def update_status(message):
    return message.get("args", {}).get("navDataUpdateStatus", {})


def usb_devices(message):
    return [d for d in message.get("args", {}).get("navDataDeviceInfos", {})
            .get("deviceStatusInfoList", []) if d["deviceType"] == "USB"]


async def update_offer(client, media, device_id=0):
    """Points the update at the medium (a mount path, or the device the host announced) and
    waits for the offer; its entries."""
    client.drop(UPDATE + ".AvailableUpdateInfo")
    if media:
        await request_when_started(client, UPDATE + ".RequestAvailableUpdatesB", {
            "deviceId": 0, "path": media, "requestType": "INITIAL_REQUEST"})
    else:
        await request_when_started(client, UPDATE + ".RequestAvailableUpdatesA", {
            "deviceId": device_id, "requestType": "INITIAL_REQUEST"})
    message = await client.signal(UPDATE + ".AvailableUpdateInfo", lambda m: m.get("args", {})
                                  .get("navDataUpdateOverviewInfo", {})
                                  .get("totalNumberOfUpdates", 0) > 0)
    overview = message["args"]["navDataUpdateOverviewInfo"]
    print("available: %d updates, %s -> %s (%s)" % (
        overview["totalNumberOfUpdates"], overview["currentVersion"], overview["newVersion"],
        overview["updateableAreaName"]), flush=True)
    return overview


def menu_of(message):
    return message.get("args", {}).get("engineeringInfos", {})


def print_menu(menu):
    print("menu: %s (level %d)" % (menu.get("title", ""), menu.get("selectedMenuLevel", 0)),
          flush=True)
    for index, item in enumerate(menu.get("menuItems", [])):
        print("  %d %s" % (index, item), flush=True)
    if menu.get("value"):
        print("  " + menu["value"].replace("\n", "\n  "), flush=True)


async def engineering(client, entry, vics_command, dsss_command=None, expect=None):
    await wait_started(client)
    if dsss_command:
        await client.register(COMPONENT, SAFETY + ".SafeDrivingEventFlags", True)
        await client.signal(SAFETY + ".SafeDrivingEventFlags")
    signal = ENGINEERING + ".EngineeringInformation"
    await client.register(COMPONENT, signal, False)
    await request_when_started(client, ENGINEERING + ".EnterEngineeringMenu")
    before = menu_of(await client.signal(signal, lambda m: menu_of(m).get("title")))
    print_menu(before)
    await client.request(COMPONENT, ENGINEERING + ".SelectEngineeringMenuEntry", {"index": entry})
    # A page that shows what the engine answers may come before the answer: wait for the text.
    after = menu_of(await client.signal(signal, lambda m: menu_of(m).get("title") and (
        not expect or expect in menu_of(m).get("value", ""))))
    print("selected entry %d" % entry, flush=True)
    print_menu(after)
    if after == before:
        print("the menu did not change", flush=True)
    if vics_command:
        _, reply = await client.request(COMPONENT, ENGINEERING + ".ExecuteDebugCommand", {
            "debugInterface": "DEBUGINTERFACE_VICS", "id": 0, "debugCommand": vics_command})
        print("debug command answered: %s" % json.dumps(reply.get("args")), flush=True)
    if dsss_command:
        # A DSSS command the safety controller carries out shows as safe-driving events.
        _, reply = await client.request(COMPONENT, ENGINEERING + ".ExecuteDebugCommand", {
            "debugInterface": "DEBUGINTERFACE_DSSS", "id": 0, "debugCommand": dsss_command})
        print("DSSS command answered: %s" % json.dumps(reply.get("args")), flush=True)
        events = await client.signal(SAFETY + ".SafeDrivingEventFlags")
        print("safe driving events: %d" % events["args"]["safeDrivingEventFlags"], flush=True)
    await client.request(COMPONENT, ENGINEERING + ".ExitEngineeringMenu")


async def request_when_started(client, method, args=None, attempts=40):
    """The request, asked again while the navigation (re)starts and refuses calls."""
    for attempt in range(attempts):
        try:
            return await client.request(COMPONENT, method, args)
        except Failure:
            if attempt == attempts - 1:
                raise
            await asyncio.sleep(0.5)
            await wait_started(client)


async def wait_started(client):
    """Until the newest StateOfOperation is STARTED (registered once per connection)."""
    state = LIFECYCLE + ".StateOfOperation"
    if not getattr(client, "state_registered", False):
        await client.register(COMPONENT, state, True)
        client.state_registered = True
        client.last_state = None
    for message in client.pending:
        if message.get("type") == "signal" and message.get("signal") == state:
            client.last_state = None if message.get("invalid") else \
                message.get("args", {}).get("stateOfOperation")
    client.drop(state)
    if client.last_state != "STARTED":
        await client.signal(state, lambda m: m.get("args", {}).get("stateOfOperation") == "STARTED"
                            and not m.get("invalid"))
        client.last_state = "STARTED"


async def update(client, media, region=None):
    await wait_started(client)
    for signal in ("UpdateStatus", "AvailableUpdateInfo", "AvailableUpdatesList",
                   "UpdateSelectionStatus"):
        await client.register(COMPONENT, UPDATE + "." + signal, False)
    # The devices now: the host may have announced its medium before this client came.
    await client.register(COMPONENT, UPDATE + ".NavDataDeviceInfos", True)
    if media:
        await update_offer(client, media)
    # Without a path: the medium the host announced, once it is listed.
    devices = await client.signal(UPDATE + ".NavDataDeviceInfos", usb_devices)
    usb = usb_devices(devices)[-1]
    print("medium: device %d %s" % (usb["deviceId"], usb["devicsStatus"]), flush=True)
    if not media:
        await update_offer(client, None, usb["deviceId"])

    # The first offer is cancelled; the update can then be asked for again.
    await client.request(COMPONENT, UPDATE + ".RequestAvailableUpdatesA", {
        "deviceId": usb["deviceId"], "requestType": "CANCEL_SELECTION_REQUEST"})
    print("offer cancelled", flush=True)
    await update_offer(client, media, usb["deviceId"])

    await client.request(COMPONENT, UPDATE + ".RequestAvailableUpdatesList",
                         {"startIndex": 0, "nbrOfElements": -1})
    message = await client.signal(UPDATE + ".AvailableUpdatesList")
    entries = message["args"]["navDataUpdateInfos"]["updateInfoList"]
    for entry in entries:
        print("  %d %s %s %s (%d bytes)" % (entry["updateInfoId"], entry["productName"],
                                           entry["regionName"], entry["versionName"],
                                           entry["downloadSize"]), flush=True)
    if not entries:
        raise Failure("the list of available updates is empty")
    if region:
        matching = [e for e in entries if region in e["regionName"]]
        if not matching:
            raise Failure("no update for the region %r" % region)
        chosen = matching[0]["updateInfoId"]
        print("chosen region: %s" % matching[0]["regionName"], flush=True)
    else:
        chosen = entries[0]["updateInfoId"]
    await client.request(COMPONENT, UPDATE + ".SetUpdateSelection",
                         {"updateInfoId": chosen, "select": True})
    message = await client.signal(UPDATE + ".UpdateSelectionStatus")
    selection = message["args"]["navDataUpdateSelection"]
    print("selected: %d of %d" % (selection["selectedNumberOfUpdates"],
                                  selection["totalNumberOfUpdates"]), flush=True)

    # The engine stops for the installation; the signals keep coming.
    client.drop(UPDATE + ".UpdateStatus")
    await client.request(COMPONENT, UPDATE + ".RequestUpdateBySelection")
    seen = []
    while True:
        status = update_status(await client.signal(UPDATE + ".UpdateStatus"))
        phase = status.get("dataUpdateStatus")
        if not seen or seen[-1] != phase:
            print("update: %s %d%%" % (phase, status.get("progress", 0)), flush=True)
        seen.append(phase)
        if phase == "DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED":
            break
        if phase not in ("DOWNLOAD_STARTED", "DOWNLOAD_IN_PROGRESS", "DOWNLOAD_FINISHED",
                         "INSTALLATION_STARTED", "INSTALLATION_IN_PROGRESS",
                         "INSTALLATION_FINISHED"):
            raise Failure("the update ended with %s" % phase)
    # A full update is copied as it is installed: it reports no download progress of its own.
    if "INSTALLATION_IN_PROGRESS" not in seen:
        raise Failure("no progress was reported")
    print("update finished", flush=True)


async def carmaker_update(client):
    """The car maker's update from the medium the host announced: the package check, the
    installation with its progress, and the restart of the system that follows."""
    await wait_started(client)
    # The check of the medium may have ended before this client came.
    await client.register(COMPONENT, UPDATE + ".ZTDBUpdateInfos", True)
    await client.register(COMPONENT, UPDATE + ".ZTDBUpdateProgress", False)
    message = await client.signal(UPDATE + ".ZTDBUpdateInfos", lambda m: m.get("args", {})
                                  .get("updateInfo") not in (None, "ZTDBU_INFO_NOFILE"))
    info = message["args"]["updateInfo"]
    print("package: %s" % info, flush=True)
    if info != "ZTDBU_INFO_AVAILABLEFILE":
        raise Failure("no package to install")
    client.drop(UPDATE + ".ZTDBUpdateProgress")
    await request_when_started(client, UPDATE + ".ZTDBUpdateStart")
    last = None
    while True:
        args = (await client.signal(UPDATE + ".ZTDBUpdateProgress")).get("args", {})
        state = (args.get("updateStatus"), args.get("Percent", 0))
        if state != last:
            print("install: %s %d%%" % state, flush=True)
            last = state
        if state[0] != "ZTDBU_STATUS_INSTALLING":
            raise Failure("the installation ended with %s" % state[0])
        if state[1] >= 100:
            break
    # The finished installation restarts the system: the navigation goes and comes back.
    state = LIFECYCLE + ".StateOfOperation"
    await client.signal(state, lambda m: m.get("invalid") or
                        m.get("args", {}).get("stateOfOperation") != "STARTED")
    print("restarting", flush=True)
    await client.signal(state, lambda m: not m.get("invalid") and
                        m.get("args", {}).get("stateOfOperation") == "STARTED")
    print("restarted", flush=True)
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
            await client.register(COMPONENT, GUIDANCE + ".GuidanceActive", False)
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
    await client.signal(LOCATION_INPUT + ".FormBasedAddressInputInfo",
                        lambda m: location_value(m, "addressInputInfo").get("isCountrySelectable"))
    info = None
    for category, value, field in (("COUNTRY", country, "currentCountry"),
                                   ("CITY", city, "currentCity"),
                                   ("STREET", street, "currentStreet"),
                                   ("HOUSE_NUMBER", house, "currentHouseNumber")):
        if value:
            info = await address_level(client, category, value, field)
    if crossing:
        info = await cross_road(client, crossing)
    if info is not None:
        print("valid destination: %s" % str(bool(info.get("isValidDestination"))).lower(),
              flush=True)
    where = await set_current_location(client, COMPONENT,
                                       LOCATION_INPUT + ".SetLocationWithCurrentAddressInput")
    if route:
        await route_to(client, where, route, select)
def details_of(message):
    return message.get("args", {}).get("trafficMessageDetailsInfo", {})


async def traffic(client, ids, master):
    """The details of traffic messages by id, as the engine reports them, and the traffic
    master switch (changed first when asked)."""
    await client.register(COMPONENT, TRAFFIC + ".TrafficMessageDetailsInfo", False)
    await client.register(COMPONENT, TRAFFIC_INFO + ".VicsSettings", True)
    settings = (await client.signal(TRAFFIC_INFO + ".VicsSettings")).get("args", {})
    area = settings.get("vicsSettings", {}).get("vicsFmInfoArea", {})
    print("VICS target roads: %s, FM area %s" % (
        settings.get("vicsSettings", {}).get("vicsDisplayTargetRoad"), area.get("Index")),
        flush=True)
    for message_id in ids:
        await client.request(COMPONENT, TRAFFIC + ".RequestTrafficMessageDetails",
                             {"trafficmessageID": message_id})
        details = details_of(await client.signal(
            TRAFFIC + ".TrafficMessageDetailsInfo",
            lambda m, wanted=message_id: details_of(m).get("id") == wanted))
        texts = details.get("textSections", [])
        if not texts:
            print("message %d: not known" % message_id, flush=True)
            continue
        print("message %d: %s, %s m%s" % (message_id, " / ".join(texts), details.get("distance"),
                                          ", along the route" if details.get("isAlongRoute")
                                          else ""), flush=True)
    if master is not None:
        _, reply = await client.request(COMPONENT, TRAFFIC_INFO + ".UpdateMasterSwitchTrafficSettings",
                                        {"Traffic": master == "on"})
        if not reply.get("args", {}).get("isChanged"):
            raise Failure("the master switch was not taken: %s" % json.dumps(reply))
    _, reply = await client.request(COMPONENT, TRAFFIC_INFO + ".GetTrafficMasterSettingStatus")
    print("traffic master switch: %s" % ("on" if reply.get("args", {}).get("IsOn") else "off"),
          flush=True)


def vics_page_name(page):
    return "%s %s/%s" % (page.get("kind"), page.get("fmProgramNo"), page.get("pageNo"))


async def vics(client, area, pages):
    """VICS through the FM multiplex tuner: the source connection, the chosen area, then the
    reception, the available pages, the FM top page and a required-time page."""
    await client.register(COMPONENT, TRAFFIC_INFO + ".VicsSourceConnection", True)
    await client.register(COMPONENT, TRAFFIC_INFO + ".VicsSettings", True)
    await client.register(COMPONENT, TRAFFIC_INFO + ".UpdateAvailablePageList", False)
    await client.register(COMPONENT, TRAFFIC_INFO + ".UpdateHistory", False)
    await client.register(COMPONENT, TRAFFIC_INFO + ".UpdatePage", False)
    await client.register(COMPONENT, TRAFFIC + ".TrafficServiceReceptionStatusInfo", True)
    source = (await client.signal(TRAFFIC_INFO + ".VicsSourceConnection",
                                  lambda m: m.get("args", {}).get("isConnected"))).get("args", {})
    print("VICS source: %s%s" % (source.get("vicsSource"),
                                 ", connected" if source.get("isConnected") else ""), flush=True)
    settings = (await client.signal(TRAFFIC_INFO + ".VicsSettings")).get("args", {}).get("vicsSettings", {})
    if area is not None:
        settings["vicsFmInfoAreaAuto"] = False
        settings["vicsFmInfoArea"] = {"Index": area, "Text": ""}
        await client.request(COMPONENT, TRAFFIC_INFO + ".UpdateVicsSettings", {"vicsSettings": settings})
        await client.request(COMPONENT, LIFECYCLE + ".ApplySettings")
        chosen = (await client.signal(
            TRAFFIC_INFO + ".VicsSettings",
            lambda m: m.get("args", {}).get("vicsSettings", {}).get("vicsFmInfoArea", {}).get("Index")
            == area)).get("args", {}).get("vicsSettings", {})
        print("VICS FM area: %d%s" % (area, " (automatic)" if chosen.get("vicsFmInfoAreaAuto")
                                      else " (manual)"), flush=True)
    if not pages:
        return
    info = (await client.signal(
        TRAFFIC + ".TrafficServiceReceptionStatusInfo",
        lambda m: m.get("args", {}).get("trafficServiceReceptionStatusInfo", {})
        .get("trafficReceptionState") == "OK")).get("args", {}).get("trafficServiceReceptionStatusInfo", {})
    print("reception: %s %s since %s" % (info.get("serviceName"), info.get("trafficReceptionState"),
                                         info.get("trafficReceptionTime")), flush=True)
    listed = (await client.signal(TRAFFIC_INFO + ".UpdateAvailablePageList")).get("args", {})
    print("available pages: %s" % ", ".join(vics_page_name(p)
                                            for p in listed.get("availablePagesList", [])), flush=True)
    history = (await client.signal(
        TRAFFIC_INFO + ".UpdateHistory",
        lambda m: any(p.get("kind") == "FM_REQUIRED_TIME"
                      for p in m.get("args", {}).get("availablePagesHistory", [])))).get("args", {})
    history = history.get("availablePagesHistory", [])
    print("history: %s" % ", ".join(vics_page_name(p) for p in history), flush=True)
    # The FM top page: program and page 0 ask for program 1, page 1.
    await client.request(COMPONENT, TRAFFIC_INFO + ".RequestPage",
                         {"selectPage": {"history": 0, "receptionTimeUTC": 0, "kind": "FM_TEXT",
                                         "fmProgramNo": 0, "pageNo": 0, "isImportantPage": False}})
    page = (await client.signal(
        TRAFFIC_INFO + ".UpdatePage",
        lambda m: m.get("args", {}).get("vicsPage", {}).get("currentPage", {}).get("kind")
        == "FM_TEXT")).get("args", {}).get("vicsPage", {})
    print("page %s: %d bytes of SVG, audio \"%s\", keys %s" % (
        vics_page_name(page.get("currentPage", {})), page.get("msgDataLen", 0),
        page.get("audioMessage", ""),
        " ".join(str(k.get("keyCode")) for k in page.get("keyCodeMap", []))), flush=True)
    times = next(p for p in history if p.get("kind") == "FM_REQUIRED_TIME")
    await client.request(COMPONENT, TRAFFIC_INFO + ".RequestPage", {"selectPage": times})
    page = (await client.signal(
        TRAFFIC_INFO + ".UpdatePage",
        lambda m: m.get("args", {}).get("vicsPage", {}).get("currentPage", {}).get("kind")
        == "FM_REQUIRED_TIME")).get("args", {}).get("vicsPage", {})
    required = page.get("requiredTime", {})
    points = [required.get("startPoint")] + required.get("viaPoints", []) + [required.get("endPoint")]
    print("required time: %s, %s (page %s of %s)" % (
        " - ".join(points), required.get("travelTime"),
        page.get("currentPage", {}).get("pageNo"), page.get("highestPageInProgram")), flush=True)


async def framework_side(client, button, popups, adas=None, serve=()):
    """Serves the popups and the home tile as the framework side would, to the BL; leaves after
    the given number of shown popups (0: when the BL closes the connection). With an Adas
    traffic-jam pilot state it serves Adas too and pushes that state to the BL's subscription;
    the further framework interfaces named have every request printed and answered empty."""
    extra = ["com.quellor.framework." + name for name in serve]
    registered = set()
    context = []
    handle = 0

    async def reply(message, args=None):
        answer = {"type": "result", "component": message.get("component"),
                  "method": message.get("method"), "token": message.get("token")}
        if args is not None:
            answer["args"] = args
        await client.send(answer)

    async def push(interface, name, args):
        if (interface + "." + name) in registered:
            await client.send({"type": "signal", "component": FRAMEWORK,
                               "signal": interface + "." + name, "args": args})

    while True:
        # Idle as long as the BL keeps the connection: no answer timeout on this side.
        try:
            text = await client.socket.recv()
        except websockets.ConnectionClosed:
            return
        if client.verbose:
            print("<<", text.strip(), flush=True)
        message = json.loads(text)
        kind = message.get("type")
        if kind in ("register", "unregister") and message.get("component") == FRAMEWORK:
            signal = message.get("signal", "")
            (registered.add if kind == "register" else registered.discard)(signal)
            print("%s %s" % (kind, signal), flush=True)
            if kind == "register" and adas and signal == ADAS + ".TrafficJamPilot":
                await push(ADAS, "TrafficJamPilot", {"trafficJamPilotState": adas})
            continue
        if kind != "request":
            continue
        method = message.get("method", "")
        if method == AVAILABILITY + ".GetAvailableInterfaces":
            offered = [POPUP, HOME_TILE] + ([ADAS] if adas else []) + extra
            await reply(message, {"list": [{"component": FRAMEWORK, "interfaces": offered}]})
            print("offered %s" % " ".join(offered), flush=True)
            continue
        interface, _, operation = method.rpartition(".")
        args = message.get("args")
        if adas and interface == ADAS and message.get("component") == FRAMEWORK:
            print("request %s %s" % (operation, json.dumps(args, sort_keys=True)), flush=True)
            await reply(message, {"settingOnOffState": "OFF"})
            continue
        if interface in extra and message.get("component") == FRAMEWORK:
            print("request %s %s" % (operation, json.dumps(args, sort_keys=True)), flush=True)
            await reply(message)
            continue
        if interface != POPUP or message.get("component") != FRAMEWORK:
            await client.send({"type": "error", "component": message.get("component"),
                               "method": method, "token": message.get("token"),
                               "builtinError": "InvalidMethod"})
            continue
        print("request %s %s" % (operation, json.dumps(args, sort_keys=True)), flush=True)
        if operation == "StartPopupJSONContext":
            context = []
        elif operation == "AddJSONPopupTitle":
            context.append({"title": args["title"]})
        elif operation == "AddJSONPopupButton":
            context.append({"button": args["buttonText"]})
        elif operation == "GetPopupContext":
            await reply(message, {"popupContext": json.dumps(context, sort_keys=True)})
            continue
        await reply(message)
        if operation == "RequestShowPopup":
            handle += 1
            session = args["clientSessionID"]
            await push(POPUP, "ResponseShowPopup", {"clientSessionID": session, "handle": handle,
                                                    "ePopupResponse": "POPUP_RESPONSE_OK"})
            await push(POPUP, "NotifyPopupResult", {"clientSessionID": session, "handle": handle,
                                                    "ePopupResult": "POPUP_RESULT_BUTTON1",
                                                    "isChecked": False})
            await push(HOME_TILE, "SelectButton", {"buttonType": button})
            if handle == popups:
                return


async def popup(client, title, button, session):
    """Shows a popup of the framework side through the BL and follows its answers."""
    await wait_until_served(client, [POPUP, HOME_TILE])
    for signal in (POPUP + ".ResponseShowPopup", POPUP + ".NotifyPopupResult",
                   HOME_TILE + ".SelectButton"):
        await client.register(COMPONENT, signal, False)
    await client.request(COMPONENT, POPUP + ".StartPopupJSONContext")
    await client.request(COMPONENT, POPUP + ".AddJSONPopupTitle", {"title": title})
    await client.request(COMPONENT, POPUP + ".AddJSONPopupButton", {"buttonText": button})
    await client.request(COMPONENT, POPUP + ".FinishPopupJSONContext")
    _, reply = await client.request(COMPONENT, POPUP + ".GetPopupContext")
    text = reply["args"]["popupContext"]
    print("popup context: %s" % text, flush=True)
    await client.request(COMPONENT, POPUP + ".RequestShowPopup", {
        "clientSessionID": session, "ePopupType": "POPUP_TYPE_POPUP",
        "ePopupSideType": "POPUP_SIDE_TYPE_ONEBUTTON", "ePopupSize": "POPUP_SIZE_SMALL",
        "popupContext": text, "priority": 1})
    ours = lambda m: (m.get("args") or {}).get("clientSessionID") == session
    shown = (await client.signal(POPUP + ".ResponseShowPopup", ours))["args"]
    print("popup shown: handle %d, %s" % (shown["handle"], shown["ePopupResponse"]), flush=True)
    result = (await client.signal(POPUP + ".NotifyPopupResult", ours))["args"]
    print("popup answered: handle %d, %s, checked %s" % (
        result["handle"], result["ePopupResult"], str(result["isChecked"]).lower()), flush=True)
    pressed = (await client.signal(HOME_TILE + ".SelectButton"))["args"]
    print("home tile button: %s" % pressed["buttonType"], flush=True)
def message_list_of(message):
    return message.get("args", {}).get("trafficMessageListInfos", {})


async def tpeg(client, master, wait_id, wait_lost):
    """Online traffic: the master switch (changed first when asked), the on-route message list
    and the service's reception status."""
    await client.register(COMPONENT, TRAFFIC + ".TrafficMessageListInfos", True)
    await client.register(COMPONENT, TRAFFIC + ".TrafficServiceReceptionStatusInfo", True)
    if master is not None:
        _, reply = await client.request(COMPONENT, TRAFFIC_INFO + ".UpdateMasterSwitchTrafficSettings",
                                        {"Traffic": master == "on"})
        if reply.get("args", {}).get("isChanged") != (master == "on"):
            raise Failure("the master switch was not taken: %s" % json.dumps(reply))
    _, reply = await client.request(COMPONENT, TRAFFIC_INFO + ".GetTrafficMasterSettingStatus")
    print("traffic master switch: %s" % ("on" if reply.get("args", {}).get("IsOn") else "off"),
          flush=True)
    if wait_lost:
        status = (await client.signal(
            TRAFFIC + ".TrafficServiceReceptionStatusInfo",
            lambda m: m.get("args", {}).get("trafficServiceReceptionStatusInfoValid"))).get("args", {})
        info = status.get("trafficServiceReceptionStatusInfo", {})
        print("reception: %s %s" % (info.get("serviceName"), info.get("trafficReceptionState")),
              flush=True)

    def holds(message):
        infos = message_list_of(message).get("trafficMessageInfos", [])
        return wait_id is None or any(m.get("id") == wait_id for m in infos)
    listed = message_list_of(await client.signal(TRAFFIC + ".TrafficMessageListInfos", holds))
    print("on-route messages: %d" % listed.get("countOfAllTrafficMessages", 0), flush=True)
    for message in listed.get("trafficMessageInfos", []):
        print("message %d: %s, %d m" % (message.get("id", 0), message.get("text", ""),
                                         message.get("distanceToTmInMeters", 0)), flush=True)


async def cloud(client, login, vehicle_token, vin, fuel_at, profile):
    """The navigation cloud: the tokens handed over, the fuel prices at a position, and the
    user profile switched, after which the BL asks the cloud for that user's profile."""
    await wait_until_served(client, [NAVI_CLOUD])
    await request_when_started(client, NAVI_CLOUD + ".SetUserVehicleNumber",
                               {"profileid": 1, "loginstatus": True, "tokeninfo": login})
    print("login token handed over", flush=True)
    if vehicle_token is not None:
        await request_when_started(client, NAVI_CLOUD + ".SetVehicleAuthToken",
                                   {"token": vehicle_token, "vin": vin or ""})
        print("vehicle token handed over", flush=True)
    _, reply = await request_when_started(client, NAVI_CLOUD + ".RequestFuelPricesPOI",
                                          {"coordinates": fuel_at})
    print("fuel prices at %s: %r" % (fuel_at, reply.get("args", {}).get("price")), flush=True)
    for operation in ("RequestFuelPrices", "RequestUserprofileFromCloud"):
        await request_when_started(client, NAVI_CLOUD + "." + operation)
        print("%s answered" % operation, flush=True)
    if profile is not None:
        await request_when_started(client, LIFECYCLE + ".SetUserProfile", {"userProfile": profile})
        await wait_started(client)
        print("user profile: %s" % profile, flush=True)


async def run(options):
    uri = "ws://%s:%d/" % (options.host, options.port)
    async with websockets.connect(uri, open_timeout=options.timeout,
                                  max_size=None) as socket:
        client = HmiClient(socket, options.timeout, options.verbose)
        if options.command == "startup":
            with open(options.initialize_args, encoding="utf-8") as f:
                initialize_args = json.load(f)
            await startup(client, initialize_args)
        elif options.command == "position":
            with open(options.initialize_args, encoding="utf-8") as f:
                initialize_args = json.load(f)
            await position(client, initialize_args, options.demo, options.count,
                           options.speed_port, options.address, options.gnss, options.route,
                           options.mode)
        elif options.command == "call":
            interface, _, _ = options.name.rpartition(".")
            component = "" if interface == AVAILABILITY else COMPONENT
            if options.wait:
                await wait_until_served(client, [interface])
            _, reply = await client.request(component, options.name,
                                            json.loads(options.args) if options.args else None)
            print(json.dumps(reply, indent=2))
        elif options.command == "addressbook":
            await addressbook(client, options.remove_first, options.change_last,
                             options.store_home, options.last, options.sounds, options.sound)
        elif options.command == "routes":
            await routes(client, options.store, options.to, options.calculate_first,
                         options.delete_first)
        elif options.command == "route":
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
                            options.toll_list)
        elif options.command == "poi":
            await poi(client, options.category, options.keyword, options.along_route,
                      options.ev_filter, options.member, options.set_location,
                      options.store_shortcut)
        elif options.command == "highway":
            await highway_entry_exit(client, options.select_entry, options.select_exit,
                                     options.page_size)
        elif options.command == "speak":
            await speak(client, options.count)
        elif options.command == "speak-address":
            await speak_address(client, [("STATE", options.state), ("PLACE", options.city),
                                         ("CITYDISTRICT", options.district),
                                         ("ROAD", options.street),
                                         ("HOUSENUMBER", options.house)], options.set_location)
        elif options.command == "middleware":
            await middleware(client, options.heartbeats, options.language,
                             options.lifecycle_language, options.navi_start)
        elif options.command == "speech":
            await voice_guidance(client, options.via, options.to, options.quiet, options.stop)
        elif options.command == "map":
            await map_view(client, options.show)
            if options.pictures:
                await map_pictures(client)
        elif options.command == "map-pick":
            if options.unit_system:
                # Air distances follow the HMI's unit system.
                await client.request(COMPONENT, LIFECYCLE + ".SetDistanceUnitSystem",
                                     {"unitSystem": options.unit_system})
                print("unit system: %s" % options.unit_system, flush=True)
            if options.at or options.destination:
                await map_pick_place(client, options.at, options.destination)
            else:
                await map_pick(client, options.icon, options.refused)
        elif options.command == "map-icons":
            await map_icons(client, options.address_book)
        elif options.command == "map-track":
            await map_track(client)
        elif options.command == "map-route":
            await map_route(client, options.to, options.avoid_area)
        elif options.command == "map-move":
            await map_move(client)
        elif options.command == "map-touch":
            await map_touch(client, options.wait)
        elif options.command == "map-avoid":
            await map_avoid(client, options.preview, options.add, options.edit_to, options.delete)
        elif options.command == "guide":
            await guide(client, options.via, options.to, options.stop, options.arrivals,
                        options.views, options.countdown, options.decisions)
        elif options.command == "drive":
            await drive(client, options.via, options.to, options.page_size, options.points)
        elif options.command == "route-list":
            await route_list(client, options.via, options.to, options.page_size, options.avoid,
                             options.stop)
        elif options.command == "highway-list":
            await highway_list(client, options.to, options.page_size)
        elif options.command == "detour":
            await detour(client, options.to)
        elif options.command == "off-route":
            await off_route(client, options.to,
                            options.requests or os.environ.get("QZ_POS_REQUESTS"))
        elif options.command == "carplay":
            await carplay(client, options.to,
                          options.requests or os.environ.get("QZ_MIDDLEWARE_REQUESTS"))
        elif options.command == "road":
            await road(client, options.to)
        elif options.command == "guidance-settings":
            await guidance_settings(client, options.eta, options.voice)
        elif options.command == "safety" and options.drive is not None:
            await reminder_drive(client, options.to, options.drive, options.demo)
        elif options.command == "safety":
            await safety(client, options.to, options.wrong_way, options.cameras, options.end_demo)
        elif options.command == "search":
            await search(client, options.text, options.page_size, options.pages, options.route,
                         options.history, options.clear_history)
        elif options.command == "update":
            await update(client, options.media, options.region)
        elif options.command == "carmaker-update":
            await carmaker_update(client)
        elif options.command == "engineering":
            await engineering(client, options.entry, options.vics_command, options.dsss_command,
                              options.expect)
        elif options.command == "address":
            await address(client, options.country, options.city, options.street, options.house,
                          options.crossing, options.postcode, options.exact, options.geocode,
                          options.route, options.select)
        elif options.command == "traffic":
            await traffic(client, options.ids, options.master)
        elif options.command == "framework-side":
            await framework_side(client, options.button, options.popups, options.adas,
                                 options.serve)
        elif options.command == "popup":
            await popup(client, options.title, options.button, options.session)
        elif options.command == "tpeg":
            await tpeg(client, options.master, options.wait_id, options.wait_lost)
        elif options.command == "cloud":
            await cloud(client, options.login, options.vehicle_token, options.vin,
                        options.fuel_at, options.profile)
        elif options.command == "vics":
            await vics(client, options.area, options.pages)
        elif options.command == "watch":
            await client.register(COMPONENT, options.name, True)
            while True:
                message = await client.signal(options.name)
                print(json.dumps(message.get("args")), "(invalid)" if message.get("invalid") else "",
                      flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=22529)
    parser.add_argument("--timeout", type=float, default=20.0,
                        help="seconds to wait for each answer")
    parser.add_argument("--verbose", action="store_true", help="print every message")
    sub = parser.add_subparsers(dest="command", required=True)
    start = sub.add_parser("startup")
    start.add_argument("--initialize-args", default=os.path.join(HERE, "initialize-args.json"),
                       help="the \"args\" of Initialize (a whole ConfigurationInfos)")
    pos = sub.add_parser("position")
    pos.add_argument("--initialize-args", default=os.path.join(HERE, "initialize-args.json"))
    pos.add_argument("--demo", action="store_true", help="switch demo mode on first")
    pos.add_argument("--count", type=int, default=3, help="positions to print")
    pos.add_argument("--speed-port", type=int, help="also read velocities from this speed socket")
    pos.add_argument("--address", action="store_true", help="wait for the position's address")
    pos.add_argument("--gnss", action="store_true", help="wait for the GNSS receiver's snapshot")
    pos.add_argument("--route", type=float, nargs=2, metavar=("LATITUDE", "LONGITUDE"),
                     help="with --demo: the demo drive on the engine along a route there")
    pos.add_argument("--mode", choices=("set", "activate"),
                     help="with --demo --route: demo mode switched on and off during guidance "
                          "(SetDemoMode, or ActivateDemoMode and DeactivateDemoMode) instead of "
                          "StartDemo")
    call = sub.add_parser("call")
    call.add_argument("name", help="interface.Operation")
    call.add_argument("args", nargs="?", help="JSON text of \"args\"")
    call.add_argument("--wait", action="store_true",
                      help="wait until the BL serves the interface (a framework side's, say)")
    book = sub.add_parser("addressbook")
    book.add_argument("--remove-first", action="store_true")
    book.add_argument("--change-last", action="store_true")
    book.add_argument("--store-home", action="store_true")
    book.add_argument("--last", action="store_true")
    book.add_argument("--sounds", action="store_true")
    book.add_argument("--sound", default="NONE", help="the sound --change-last gives the entry")
    remembered = sub.add_parser("routes", help="stored routes: store, list, calculate, delete")
    remembered.add_argument("--store", metavar="NAME")
    remembered.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                            metavar=("LATITUDE", "LONGITUDE"))
    remembered.add_argument("--calculate-first", action="store_true")
    remembered.add_argument("--delete-first", action="store_true")
    routing = sub.add_parser("route")
    routing.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    routing.add_argument("--unreachable", action="store_true")
    routing.add_argument("--cancel", action="store_true")
    routing.add_argument("--settings-only", action="store_true",
                         help="show (and change) the route settings, calculate no route")
    routing.add_argument("--criterion", choices=["ECONOMIC", "FAST", "SHORT", "AUTONOMOUS"])
    routing.add_argument("--toll-roads", choices=["ON", "PREFER", "OFF"])
    routing.add_argument("--hov-passengers", type=int)
    routing.add_argument("--more-routes", choices=["MULTIPLE", "ALTERNATIVE"])
    routing.add_argument("--alternatives", action="store_true",
                         help="after the route, a set of routes for its waypoints")
    routing.add_argument("--select", type=int, metavar="N",
                         help="with --alternatives: highlight route N of the set, activate it "
                              "(Routing ActivateHighlightedRoute) and guide it")
    routing.add_argument("--toll", action="store_true",
                         help="the route's toll fee, then guidance and the toll to destination")
    routing.add_argument("--toll-list", action="store_true",
                         help="a set of routes, each route's arrival with its toll")
    routing.add_argument("--reverse", action="store_true",
                         help="guide the route, then reverse it (ReverseRoute) back to its start")
    routing.add_argument("--delete-learned", action="store_true",
                         help="first make the engine forget the routes and destinations it learnt")
    routing.add_argument("--jam-ahead", type=int, metavar="METRES",
                         help="guide the route, take the jam-ahead detour of that length, cancel it")
    routing.add_argument("--recalculate", action="store_true",
                         help="guide the route, then recalculate it (ReRouteCalculate)")
    routing.add_argument("--avoid-area", nargs=4, metavar=("NAME", "LATITUDE", "LONGITUDE", "EDGE"),
                         help="add an avoid area around the centre, EDGE metres wide")
    points = sub.add_parser("poi")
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
    highway = sub.add_parser("highway", help="the motorway entries and exits along the "
                             "calculated route, one of each chosen")
    highway.add_argument("--select-entry", type=int, metavar="N", help="choose entry N")
    highway.add_argument("--select-exit", type=int, metavar="N", help="choose exit N")
    highway.add_argument("--page-size", type=int, default=20)
    speech = sub.add_parser("speak")
    speech.add_argument("--count", type=int, default=3)
    spoken = sub.add_parser("speak-address", help="a spoken address matched level by level")
    spoken.add_argument("--state", default="東京都")
    spoken.add_argument("--city", default="千代田区")
    spoken.add_argument("--district")
    spoken.add_argument("--street", default="丸の内")
    spoken.add_argument("--house", default="1")
    spoken.add_argument("--set-location", action="store_true",
                        help="make the matched address the current location")
    mw = sub.add_parser("middleware", help="heartbeats to the middleware link, its connection "
                        "and the head unit's system language")
    mw.add_argument("--heartbeats", type=int, default=3)
    mw.add_argument("--language", help="wait for this system language (LANGUAGE_RU, ...)")
    mw.add_argument("--lifecycle-language", nargs="+",
                    help="wait for the navigation's system language to be each of these in "
                    "turn (RUSSIAN, ...)")
    mw.add_argument("--navi-start", action="store_true",
                    help="wait for a map view shown again after the head unit started "
                    "navigation (Map MapVisibleAfterNaviStart)")
    voice = sub.add_parser("speech", help="voice guidance heard, with one announcement repeated")
    voice.add_argument("--stop", action="store_true",
                       help="stop guidance at the first announcement instead of repeating it")
    voice.add_argument("--via", type=float, nargs=2, default=[48.2, 11.65],
                       metavar=("LATITUDE", "LONGITUDE"))
    voice.add_argument("--to", type=float, nargs=2, default=[48.3, 11.65],
                       metavar=("LATITUDE", "LONGITUDE"))
    voice.add_argument("--quiet", type=float, default=3.0,
                       help="seconds without an announcement after guidance ended")
    view = sub.add_parser("map")
    view.add_argument("--show", action="store_true",
                      help="only show the main view and print its representation and scale")
    view.add_argument("--pictures", action="store_true",
                      help="then street view and satellite images in the main view")
    picking = sub.add_parser("map-pick", help="pick in the main view, pan it, pick again, "
                             "show an icon file")
    picking.add_argument("--icon", help="an icon file the map may show (below its icon folder)")
    picking.add_argument("--refused", help="an icon path the map must refuse")
    picking.add_argument("--at", type=float, nargs=2, metavar=("LATITUDE", "LONGITUDE"),
                         help="instead pick at this place (traffic messages, parkings)")
    picking.add_argument("--destination", type=float, nargs=2, metavar=("LATITUDE", "LONGITUDE"),
                         help="instead calculate a route there, pick at its destination and "
                              "highlight it")
    picking.add_argument("--unit-system", choices=["METRIC", "IMPERIAL", "BRITISH_IMPERIAL"],
                         help="first set the HMI's distance unit system (air distances)")
    icons = sub.add_parser("map-icons", help="places with numbered icons, redrawn at night, a "
                           "POI category, a geo fence")
    icons.add_argument("--address-book", type=int, default=0, metavar="COUNT",
                       help="also the first COUNT entries of the address book last listed")
    sub.add_parser("map-track", help="the tracking dots' settings, then every dot deleted")
    routed = sub.add_parser("map-route", help="a route shown in the main view, an avoid area "
                            "added there and deleted")
    routed.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                        metavar=("LATITUDE", "LONGITUDE"))
    routed.add_argument("--avoid-area", nargs=4, metavar=("NAME", "LATITUDE", "LONGITUDE", "EDGE"))
    sub.add_parser("map-move", help="the main view centred, scrolled and flicked by the HMI")
    touching = sub.add_parser("map-touch", help="the main view moved by touches of its window")
    touching.add_argument("--wait", type=float, default=30.0,
                          help="seconds to wait for the map to move after the tap")
    avoiding = sub.add_parser("map-avoid", help="the driver's avoid areas in the main view")
    avoiding.add_argument("--preview", nargs=3, metavar=("LATITUDE", "LONGITUDE", "EDGE"),
                          help="a preview square around the centre, EDGE metres wide")
    avoiding.add_argument("--add", nargs=3, metavar=("NAME", "FROM_X", "TO_X"),
                          help="an area from the overlay's extent in pixels")
    avoiding.add_argument("--edit-to", type=int, metavar="TO_X",
                          help="then the added area's overlay widened to this right edge")
    avoiding.add_argument("--delete", metavar="NAME", help="the stored area of that name deleted")
    guiding = sub.add_parser("guide")
    guiding.add_argument("--via", type=float, nargs=2, default=[48.2, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    guiding.add_argument("--to", type=float, nargs=2, default=[48.3, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    guiding.add_argument("--stop", action="store_true")
    guiding.add_argument("--arrivals", action="store_true",
                         help="also every destination's remaining distance and time")
    guiding.add_argument("--views", action="store_true",
                         help="also the guidance view (the junction picture) as it shows and goes")
    guiding.add_argument("--countdown", action="store_true",
                         help="also each update of the next maneuver's distance and time")
    guiding.add_argument("--decisions", action="store_true",
                         help="also the lanes of each decision point ahead, and their end")
    driving = sub.add_parser("drive", help="guidance with its maneuver list, paged and followed")
    driving.add_argument("--via", type=float, nargs=2, default=[48.2, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    driving.add_argument("--to", type=float, nargs=2, default=[48.3, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    driving.add_argument("--page-size", type=int, default=2)
    driving.add_argument("--points", type=int, nargs="+", metavar="METRES",
                         help="points given by their distance to the destination")
    listing = sub.add_parser("route-list", help="guidance with its route list, paged and followed")
    listing.add_argument("--via", type=float, nargs=2, default=[48.2, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    listing.add_argument("--to", type=float, nargs=2, default=[48.3, 11.65],
                         metavar=("LATITUDE", "LONGITUDE"))
    listing.add_argument("--page-size", type=int, default=2)
    listing.add_argument("--avoid", type=int, metavar="INDEX",
                         help="avoid the entry of that indexInRouteList, then cancel it")
    listing.add_argument("--stop", action="store_true",
                         help="with --avoid: stop guidance instead of the cancel, then calculate "
                              "the tour again")
    motorway = sub.add_parser("highway-list", help="guidance with its highway list along the "
                              "motorway, paged and followed")
    motorway.add_argument("--to", type=float, nargs=2, default=[48.262, 10.85],
                          metavar=("LATITUDE", "LONGITUDE"))
    motorway.add_argument("--page-size", type=int, default=2)
    proposal = sub.add_parser("detour", help="guidance until the traffic alternative's detour "
                              "is proposed")
    proposal.add_argument("--to", type=float, nargs=2, default=[48.262, 10.85],
                          metavar=("LATITUDE", "LONGITUDE"))
    roads = sub.add_parser("road", help="guidance along the motorway with the road the vehicle "
                           "is on: highway, speed limit and the position's intersection")
    roads.add_argument("--to", type=float, nargs=2, default=[48.262, 10.85],
                       metavar=("LATITUDE", "LONGITUDE"))
    guidance_options = sub.add_parser("guidance-settings")
    guidance_options.add_argument("--eta", choices=("on", "off"))
    guidance_options.add_argument("--voice", choices=("on", "off"))
    leave = sub.add_parser("off-route", help="guidance, the vehicle off the route and on a "
                           "route again (NotifyActiveRouteChange)")
    leave.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                       metavar=("LATITUDE", "LONGITUDE"))
    leave.add_argument("--requests", metavar="FILE",
                       help="the stand-in positioning's request file (default QZ_POS_REQUESTS)")
    play = sub.add_parser("carplay", help="the head unit's StopNavi and guidance's Carplay")
    play.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                      metavar=("LATITUDE", "LONGITUDE"))
    play.add_argument("--requests", metavar="FILE",
                      help="the stand-in middleware's request file (default QZ_MIDDLEWARE_REQUESTS)")
    guard = sub.add_parser("safety")
    guard.add_argument("--to", type=float, nargs=2, default=[48.2, 11.65],
                       metavar=("LATITUDE", "LONGITUDE"))
    guard.add_argument("--wrong-way", action="store_true")
    guard.add_argument("--cameras", type=int, default=0, metavar="N",
                       help="traffic cameras to wait for during the drive")
    guard.add_argument("--end-demo", action="store_true",
                       help="drive in demo mode and end it at the first camera")
    guard.add_argument("--drive", type=int, metavar="SECONDS",
                       help="drive faster than the reminder speed for SECONDS with the reminder "
                            "on, then switch it off")
    guard.add_argument("--demo", action="store_true",
                       help="with --drive: as a demo drive at the road's pace")
    finder = sub.add_parser("search")
    finder.add_argument("text", help="the search text")
    finder.add_argument("--page-size", type=int, default=3)
    finder.add_argument("--pages", type=int, default=2, help="pages to show at most")
    finder.add_argument("--route", action="store_true",
                        help="choose the first result of the last page and calculate a route to it")
    finder.add_argument("--history", metavar="MATCH",
                        help="then list the search history's texts containing MATCH")
    finder.add_argument("--clear-history", action="store_true", help="then clear the history")
    updating = sub.add_parser("update")
    updating.add_argument("--media", help="the mount path of a medium with the folder NaviUpdate "
                          "(default: the medium the host announced)")
    updating.add_argument("--region", help="install the entry whose region name contains this "
                          "(default: the first entry)")
    sub.add_parser("carmaker-update", help="the car maker's update from the announced medium, "
                   "installed; waits for the restart")
    service = sub.add_parser("engineering", help="the engineering menu, one entry changed")
    service.add_argument("--entry", type=int, default=6, help="main-page entry to select")
    service.add_argument("--vics-command", help="a VICS debug command line to run")
    service.add_argument("--dsss-command", help="a DSSS debug command line to run, for example "
                         "'SafeDrivingEvent 16'; the safe-driving events it gives are shown")
    service.add_argument("--expect", help="wait until the selected page shows this text")
    entry = sub.add_parser("address", help="form-based address input, element by element")
    entry.add_argument("--country", default="United States")
    entry.add_argument("--city", default="Springfield")
    entry.add_argument("--street", default="Main Street")
    entry.add_argument("--house", default="12")
    entry.add_argument("--crossing", help="a cross road of the street to select")
    entry.add_argument("--postcode", help="a post code whose addresses to list")
    entry.add_argument("--exact", action="store_true", help="the post code is complete")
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
    messages = sub.add_parser("traffic")
    messages.add_argument("--ids", type=int, nargs="*", default=[1, 2, 3],
                          help="traffic message ids whose details to show")
    messages.add_argument("--master", choices=("on", "off"),
                          help="switch the traffic master switch first")
    vics_command = sub.add_parser("vics", help="VICS over the FM multiplex tuner")
    vics_command.add_argument("--area", type=int,
                              help="choose this FM information area (manual) first")
    vics_command.add_argument("--pages", action="store_true",
                              help="wait for reception and pages and show some of them")
    side = sub.add_parser("framework-side", help="serve popups and the home tile to the BL")
    side.add_argument("--button", default="HOME", help="the home-tile button reported pressed")
    side.add_argument("--popups", type=int, default=0,
                      help="leave after this many popups were shown (0: serve until closed)")
    side.add_argument("--adas", choices=("OPERATING", "DEACTIVATING"),
                      help="serve Adas too, with this traffic-jam pilot state")
    side.add_argument("--serve", nargs="*", default=[], metavar="INTERFACE",
                      choices=("WrapperControl", "WrapperKeyboardControl",
                               "WrapperBluetoothControl", "WrapperCanControl",
                               "WrapperCcfControl", "WrapperVicsFM", "Cluster"),
                      help="further framework interfaces to offer, every request answered empty")
    shown = sub.add_parser("popup", help="a popup of the framework side, shown through the BL")
    shown.add_argument("--title", default="Route calculated")
    shown.add_argument("--button", default="OK")
    shown.add_argument("--session", type=int, default=7, help="the clientSessionID")
    online = sub.add_parser("tpeg", help="online traffic: master switch, message list, reception")
    online.add_argument("--master", choices=("on", "off"),
                        help="switch the traffic master switch first (on starts a download)")
    online.add_argument("--wait-id", type=int, help="wait for the list to hold this message id")
    online.add_argument("--wait-lost", action="store_true",
                        help="wait for the service's lost-connection status first")
    navi_cloud = sub.add_parser("cloud", help="the navigation cloud: tokens, fuel prices, profile")
    navi_cloud.add_argument("--login", required=True, help="the user's login token (tokeninfo)")
    navi_cloud.add_argument("--vehicle-token", help="the vehicle's authorisation token")
    navi_cloud.add_argument("--vin", help="the vehicle identification number")
    navi_cloud.add_argument("--fuel-at", default="35.68,139.76", help="latitude,longitude")
    navi_cloud.add_argument("--profile", choices=["USER_PROFILE__%d" % n for n in range(1, 6)],
                            help="switch the active user profile afterwards")
    watch = sub.add_parser("watch")
    watch.add_argument("name", help="interface.Signal")
    options = parser.parse_args()
    try:
        asyncio.run(run(options))
    except (Failure, asyncio.TimeoutError, OSError, websockets.WebSocketException) as error:
        print("failed:", error or type(error).__name__, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
