"""SafetyExtension: speed-limit and wrong-way warnings and traffic cameras during guidance.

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
"""

from .session import COMPONENT
from .interfaces import GUIDANCE, LIFECYCLE, POSITION, ROUTING, SAFETY
from .routing import calculate_tour, start_guidance
from .arguments import add_place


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
    settings.setdefault("speedLimitReminderSettings", {})["isSwitchOn"] = True
    await client.request(COMPONENT, SAFETY + ".UpdateSettings", {"settings": settings})
    await client.request(COMPONENT, LIFECYCLE + ".ApplySettings")
    applied = await client.signal(
        SAFETY + ".SafetySettings",
        lambda m: m.get("args", {}).get("safetySettings", {})
        .get("speedLimitReminderSettings", {}).get("isSwitchOn") is True)
    print(reminder_text(applied["args"]["safetySettings"]), flush=True)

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


def add_safety(sub):
    guard = sub.add_parser("safety")
    add_place(guard, "--to", [48.2, 11.65])
    guard.add_argument("--wrong-way", action="store_true")
    guard.add_argument("--cameras", type=int, default=0, metavar="N",
                       help="traffic cameras to wait for during the drive")
    guard.add_argument("--end-demo", action="store_true",
                       help="drive in demo mode and end it at the first camera")
    guard.set_defaults(run=lambda client, options: safety(
        client, options.to, options.wrong_way, options.cameras, options.end_demo))
