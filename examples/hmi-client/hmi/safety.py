"""SafetyExtension: speed-limit and wrong-way warnings and traffic cameras during guidance.

    hmi_client.py --port 22529 safety [--to 48.52 10.07] [--wrong-way [--requests FILE]]
                                      [--cameras N] [--end-demo]
                                            the safety settings with the speed-limit reminder,
                                            switched on and applied; then guidance to the
                                            destination until the vehicle has driven faster than
                                            the reminder speed long enough for the BL to speak
                                            its speed-limit warning; --wrong-way then has the
                                            host's positioning report a wrong-way drive (the
                                            client writes "wrong_way on" into its request file,
                                            QZ_POS_REQUESTS; the engine's warnings on, host
                                            option --IVI_REG_ENABLE.warning=true), waits for the
                                            wrong-way event, cancels the warning and sees the
                                            event cleared; --cameras N instead waits for N
                                            traffic cameras along the drive (on the host as
                                            shipped), each with its type and speed limit
                                            (CameraTypeAndSpeed) and its end once passed (the
                                            value the BL held before the drive is none);
                                            --end-demo starts
                                            the demo drive with guidance and ends it at the
                                            first camera; then stops guidance
    hmi_client.py --port 22529 safety --drive SECONDS [--demo] [--to 48.52 10.07]
                                            guidance to the destination (with --demo as a demo
                                            drive at the road's pace: StartDemo, SetDemoSpeed
                                            100), the speed-limit reminder switched on until the
                                            vehicle has driven faster than the other roads'
                                            reminder speed for SECONDS, then off again, then
                                            guidance stopped: the BL speaks the speed-limit
                                            warning during a normal drive, never during a demo
                                            drive
"""

import asyncio
import os
import time

from .session import COMPONENT, Failure, Needs, Timeout
from .interfaces import GUIDANCE, LIFECYCLE, POSITION, ROUTING, SAFETY
from .routing import calculate_tour, start_guidance
from .arguments import NEAR_TO, add_place, append_request, request_file


WRONG_WAY = ("the host started with QZ_POS_REQUESTS=FILE in its environment and the host option "
             "--IVI_REG_ENABLE.warning=true, and the same FILE here (QZ_POS_REQUESTS or "
             "--requests FILE)")
# Seconds over the reminder speed after which the BL speaks its warning (it waits five).
WARNING_SECONDS = 6


def reminder_text(settings):
    reminder = settings.get("speedLimitReminderSettings", {})
    return "speed limit reminder: %s, highway %s, expressway %s, other roads %s" % (
        "on" if reminder.get("isSwitchOn") else "off", reminder.get("highwaySpeed"),
        reminder.get("expresswaySpeed"), reminder.get("normalwaySpeed"))


def camera_type(message):
    return message.get("args", {}).get("cameraType", "CAMERA_UMKNOWN")


async def switch_reminder(client, settings, on):
    """The speed-limit reminder switched on or off in the settings and applied; the settings as
    they come back (the caller has signed in to SafetySettings). Already so, they stay (the
    BL sends no value for a change that changes nothing)."""
    if settings.get("speedLimitReminderSettings", {}).get("isSwitchOn") is on:
        print(reminder_text(settings), flush=True)
        return settings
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
    """Waits until the vehicle has driven faster than the limit for `seconds` (the caller has
    signed in to PositionStatusInfo). The BL sends that value when it changed, at most every
    five seconds: a value holds until the next one, so the vehicle is over the limit from the
    first value that shows it until one shows it no longer."""
    status = POSITION + ".PositionStatusInfo"
    since = None
    deadline = time.monotonic() + 120
    while True:
        now = time.monotonic()
        if since is not None and now - since >= seconds:
            break
        left = deadline - now
        if left <= 0:
            raise Failure("the vehicle did not drive faster than %s for %d s" % (limit, seconds))
        if since is None:
            message = await asyncio.wait_for(
                client.signal(status, lambda m: not m.get("invalid")), left)
        else:
            try:
                with client.following(since + seconds - now):
                    message = await client.signal(status, lambda m: not m.get("invalid"))
            except Timeout:
                # No new value: the last one, over the limit, still holds.
                continue
        if vehicle_speed(message) <= limit:
            since = None
        elif since is None:
            since = time.monotonic()
    print("faster than the other roads' reminder speed (%s) for %d s" % (limit, seconds),
          flush=True)


async def next_camera(client, shown):
    """The next CameraTypeAndSpeed that shows a camera (shown) or that shows none, the values
    taken in the order they came: a value from before the camera is not its end. A Failure once
    guidance ends first."""
    names = (SAFETY + ".CameraTypeAndSpeed", GUIDANCE + ".GuidanceActive")
    while True:
        message = await client.take(
            lambda m: m.get("type") == "signal" and m.get("signal") in names,
            "traffic camera %s" % ("ahead" if shown else "passed"))
        if message["signal"] == names[1]:
            if message.get("args", {}).get("isGuidanceActive") is False:
                raise Failure("guidance ended before a traffic camera was %s"
                              % ("shown" if shown else "passed"))
            continue
        if (camera_type(message) != "CAMERA_UMKNOWN") == shown:
            return message


async def current_settings(client):
    """The safety settings in force, printed with the reminder (the caller has signed in to
    SafetySettings)."""
    current = await client.signal(SAFETY + ".SafetySettings")
    settings = current.get("args", {}).get("safetySettings", {})
    print(reminder_text(settings), flush=True)
    return settings


async def stop_guidance(client):
    """Guidance stopped, once the BL says it is inactive (the caller has signed in to
    GuidanceActive)."""
    await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
    await client.signal(GUIDANCE + ".GuidanceActive",
                        lambda m: m.get("args", {}).get("isGuidanceActive") is False)
    print("guidance active: false", flush=True)


async def safety(client, destination, wrong_way, cameras=0, end_demo=False, requests=None):
    if wrong_way and not requests:
        raise Needs(WRONG_WAY)
    # The wrong way needs the engine's position statuses, which the engine warning features
    # bring; the cameras come without them. The host's command line tells.
    if wrong_way and client.hosted is not None:
        if not client.hosted.enabled("IVI_REG_ENABLE", "warning"):
            raise Needs(WRONG_WAY)
    await client.register(COMPONENT, SAFETY + ".SafetySettings", True)
    await client.register(COMPONENT, SAFETY + ".SafeDrivingEventFlags", True)
    if cameras:
        await client.register(COMPONENT, SAFETY + ".CameraTypeAndSpeed", True)
    await client.guidance_active()
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.register(COMPONENT, POSITION + ".PositionStatusInfo", True)
    settings = await current_settings(client)
    if cameras:
        # The value held at sign-in (no camera) is no camera's end: taken before the drive.
        await client.signal(SAFETY + ".CameraTypeAndSpeed")
    # Switched on and applied: the settings come back with the reminder on.
    settings = await switch_reminder(client, settings, True)

    await calculate_tour(client, None, destination)
    await start_guidance(client)
    if end_demo:
        await client.request(COMPONENT, POSITION + ".StartDemo")
        print("demo drive started", flush=True)
    try:
        if not cameras:
            # Long enough over the reminder speed for the speed-limit warning.
            client.drop(POSITION + ".PositionStatusInfo")
            limit = settings.get("speedLimitReminderSettings", {}).get("normalwaySpeed", 0)
            await over_the_reminder(client, limit, WARNING_SECONDS)
            print("speed-limit warning: the BL speaks it (the host's log and audio player)",
                  flush=True)
        if wrong_way:
            append_request(requests, "wrong_way on")
            try:
                events = await client.signal(
                    SAFETY + ".SafeDrivingEventFlags",
                    lambda m: m.get("args", {}).get("safeDrivingEventFlags", 0) & 1)
            except Timeout:
                append_request(requests, "wrong_way off")
                raise Needs(WRONG_WAY) from None
            print("safe driving events: %d (wrong way)" % events["args"]["safeDrivingEventFlags"],
                  flush=True)
            await client.request(COMPONENT, SAFETY + ".ClearSafeDrivingEventFlag",
                                 {"flag": "WRONGWAY_DRIVING"})
            await client.signal(SAFETY + ".SafeDrivingEventFlags",
                                lambda m: not m.get("args", {}).get("safeDrivingEventFlags", 0) & 1)
            print("wrong-way warning cancelled", flush=True)
            # Driving the right way again: the next wrong-way drive is a change once more.
            append_request(requests, "wrong_way off")
        for _ in range(cameras):
            camera = await next_camera(client, True)
            print("traffic camera: %s, limit %s km/h" % (camera_type(camera),
                                                         camera["args"].get("limitedSpeed")),
                  flush=True)
            if end_demo:
                # The end of the demo drive takes the camera's warning along.
                await client.request(COMPONENT, POSITION + ".StopDemo")
                print("demo drive ended", flush=True)
                break
            # The drive to the camera takes longer than one answer's time at a slow pace.
            with client.following():
                await next_camera(client, False)
            print("traffic camera passed", flush=True)
    except Failure:
        # The drive is not left running behind a failed step.
        if end_demo:
            await client.request(COMPONENT, POSITION + ".StopDemo")
        await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
        raise
    await stop_guidance(client)


async def reminder_drive(client, destination, seconds, demo):
    """A drive over the reminder speed with the reminder on: guided at the road's pace, or with
    --demo as a demo drive (StartDemo) at the same pace (SetDemoSpeed 100). The reminder is on
    while the vehicle has driven faster than the other roads' reminder speed (the stand-in's
    roads are such roads) for `seconds`, and off again before the drive ends (and before the
    demo drive, which would otherwise outlast guidance); what it spoke is the host's (its audio
    player's journal)."""
    await client.register(COMPONENT, SAFETY + ".SafetySettings", True)
    await client.guidance_active()
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await client.register(COMPONENT, POSITION + ".PositionStatusInfo", True)
    settings = await current_settings(client)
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
    await stop_guidance(client)


def add_safety(sub):
    guard = sub.add_parser("safety", help="speed-limit and wrong-way warnings, cameras; the reminder")
    add_place(guard, "--to", NEAR_TO)
    guard.add_argument("--wrong-way", action="store_true",
                       help="have the host's positioning report a wrong-way drive")
    guard.add_argument("--requests", metavar="FILE",
                       help="the host's QZ_POS_REQUESTS file, for --wrong-way")
    guard.add_argument("--cameras", type=int, default=0, metavar="N",
                       help="traffic cameras to wait for during the drive")
    guard.add_argument("--end-demo", action="store_true",
                       help="drive in demo mode and end it at the first camera")
    guard.add_argument("--drive", type=int, metavar="SECONDS",
                       help="drive faster than the reminder speed for SECONDS with the reminder "
                            "on, then switch it off")
    guard.add_argument("--demo", action="store_true",
                       help="with --drive: as a demo drive at the road's pace")
    guard.set_defaults(run=lambda client, options: reminder_drive(
        client, options.to, options.drive, options.demo) if options.drive is not None else safety(
        client, options.to, options.wrong_way, options.cameras, options.end_demo,
        request_file(client, options, "QZ_POS_REQUESTS")))
