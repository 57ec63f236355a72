"""NavDataUpdate: map-data updates from a medium, and the car maker's update.

    hmi_client.py --port 22529 update
                                            a map-data update from the medium the host announced
                                            (its folder NaviUpdate): the medium's device entry,
                                            an offer cancelled and made again, the list of the
                                            available updates, one selected and installed with
                                            its progress to the end
    hmi_client.py --port 22529 carmaker-update
                                            the car maker's update of the announced medium's
                                            package: the check, the installation with its
                                            progress, the restart that follows
    hmi_client.py update --make-medium FOLDER
                                            (either command) writes a medium and a map folder
                                            below FOLDER and prints the host's command line that
                                            announces it, with the host options the update needs
"""

import json
import os

from .session import COMPONENT, STATE_OF_OPERATION, Failure, Needs, Timeout, ready
from .interfaces import UPDATE
from .startup import request_when_started, wait_started


# The host options of an update from a medium, the map folder's path filled in.
UPDATE_OPTIONS = ("--IVI.dbupdate_enabled=true --IVI.dbupdates_arguments=maps "
                  "--IVI.dbupdate_FURelativePath=NaviUpdate/FU --IVI.dbupdate_dbpath=%s")
MEDIUM = ("a medium the host announces and the update options: hmi_client.py %s "
          "--make-medium FOLDER writes one, FOLDER/medium, and prints the host's command line "
          "(QZ_HOST_MEDIA=FOLDER/medium scripts/run-main.sh --IVI.dbupdate_enabled=true and "
          "three more options; mgr/bl/dbu/README.md)")
# The first look at the devices may come a moment before the host's medium is announced.
MEDIUM_WAIT = 3.0


def make_medium(folder):
    """A full update on a medium (NaviUpdate: METADATA.JSON and one image) and an empty map
    folder, below the folder; the host's command line that announces it."""
    medium, maps = os.path.join(folder, "medium"), os.path.join(folder, "maps")
    update = os.path.join(medium, "NaviUpdate")
    os.makedirs(os.path.join(update, "FU"), exist_ok=True)
    os.makedirs(maps, exist_ok=True)
    with open(os.path.join(update, "FU", "map.img"), "wb") as f:
        f.write(b"\0" * 8192)
    with open(os.path.join(update, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": ["FU/map.img"]}, f)
    print("medium: %s" % medium, flush=True)
    print("host: QZ_HOST_MEDIA=%s scripts/run-main.sh %s" % (
        os.path.abspath(medium), UPDATE_OPTIONS % os.path.abspath(maps)), flush=True)


def made_medium(options):
    """Whether the command only writes a medium (--make-medium), done."""
    if options.make_medium:
        make_medium(options.make_medium)
    return bool(options.make_medium)


def update_status(message):
    return message.get("args", {}).get("navDataUpdateStatus", {})


def usb_devices(message):
    return [d for d in message.get("args", {}).get("navDataDeviceInfos", {})
            .get("deviceStatusInfoList", []) if d["deviceType"] == "USB"]


async def update_offer(client, device_id, method):
    """Asks for the offer of the device (RequestAvailableUpdatesA or B: B's path names nothing,
    the media are those the host announces) and waits for it; its entries."""
    client.drop(UPDATE + ".AvailableUpdateInfo")
    client.drop(UPDATE + ".UpdateStatus")
    args = {"deviceId": device_id, "requestType": "INITIAL_REQUEST"}
    if method == "RequestAvailableUpdatesB":
        args["path"] = ""
    await request_when_started(client, UPDATE + "." + method, args)
    offer, status = UPDATE + ".AvailableUpdateInfo", UPDATE + ".UpdateStatus"
    # The offer, or the search's end without one (a medium with no update on it).
    message = await client.take(lambda m: m.get("type") == "signal" and (
        m.get("signal") == offer and m.get("args", {}).get("navDataUpdateOverviewInfo", {})
        .get("totalNumberOfUpdates", 0) > 0 or m.get("signal") == status and
        update_status(m).get("dataUpdateStatus") == "AVAILABLE_UPDATES_ABORTED_BY_ERROR"),
        "offer of device %d" % device_id)
    if message["signal"] == status:
        raise Needs("an update on the medium: the one the host announces holds none "
                    "(NaviUpdate/METADATA.JSON); " + MEDIUM % "update")
    overview = message["args"]["navDataUpdateOverviewInfo"]
    print("available: %d updates, %s -> %s (%s)" % (
        overview["totalNumberOfUpdates"], overview["currentVersion"], overview["newVersion"],
        overview["updateableAreaName"]), flush=True)
    return overview


async def announced_medium(client, command):
    """The medium's device entry (USB) once the host announced one; the command needs one
    otherwise, said at once: the host announces its medium as it starts."""
    await client.register(COMPONENT, UPDATE + ".NavDataDeviceInfos", True)
    devices = await client.signal(UPDATE + ".NavDataDeviceInfos")
    if not usb_devices(devices):
        try:
            with client.following(MEDIUM_WAIT):
                devices = await client.signal(UPDATE + ".NavDataDeviceInfos", usb_devices)
        except Timeout:
            raise Needs(MEDIUM % command) from None
    return usb_devices(devices)[-1]


async def update(client, region=None):
    await wait_started(client)
    for signal in ("UpdateStatus", "AvailableUpdateInfo", "AvailableUpdatesList",
                   "UpdateSelectionStatus"):
        await client.register(COMPONENT, UPDATE + "." + signal, False)
    # The devices now: the host may have announced its medium before this client came.
    usb = await announced_medium(client, "update")
    print("medium: device %d %s" % (usb["deviceId"], usb["devicsStatus"]), flush=True)
    await update_offer(client, usb["deviceId"], "RequestAvailableUpdatesB")

    # The first offer is cancelled; the update can then be asked for again.
    await client.request(COMPONENT, UPDATE + ".RequestAvailableUpdatesA", {
        "deviceId": usb["deviceId"], "requestType": "CANCEL_SELECTION_REQUEST"})
    print("offer cancelled", flush=True)
    await update_offer(client, usb["deviceId"], "RequestAvailableUpdatesA")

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
            # A phase's progress counts only while it runs.
            print("update: %s%s" % (phase, " %d%%" % status.get("progress", 0)
                                    if phase.endswith("_IN_PROGRESS") else ""), flush=True)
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
    await announced_medium(client, "carmaker-update")
    # The check of the medium may have ended before this client came.
    await client.register(COMPONENT, UPDATE + ".ZTDBUpdateInfos", True)
    await client.register(COMPONENT, UPDATE + ".ZTDBUpdateProgress", False)
    try:
        message = await client.signal(UPDATE + ".ZTDBUpdateInfos", lambda m: m.get("args", {})
                                      .get("updateInfo") not in (None, "ZTDBU_INFO_NOFILE"))
    except Timeout:
        raise Needs(MEDIUM % "carmaker-update") from None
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
    state = STATE_OF_OPERATION
    await client.signal(state, lambda m: not ready(m))
    print("restarting", flush=True)
    await client.signal(state, ready)
    print("restarted", flush=True)


def add_update(sub):
    updating = sub.add_parser("update", help="a map-data update from the medium the host "
                              "announced: listed, installed")
    updating.add_argument("--region", help="install the entry whose region name contains this "
                          "(default: the first entry)")
    updating.add_argument("--make-medium", metavar="FOLDER",
                          help="write a medium below FOLDER and print the host's command line")
    updating.set_defaults(run=lambda client, options: update(client, options.region),
                          local=lambda options: made_medium(options))


def add_carmaker_update(sub):
    carmaker = sub.add_parser("carmaker-update", help="the car maker's update from the announced "
                              "medium, installed; waits for the restart")
    carmaker.add_argument("--make-medium", metavar="FOLDER",
                          help="write a medium below FOLDER and print the host's command line")
    carmaker.set_defaults(run=lambda client, options: carmaker_update(client),
                          local=lambda options: made_medium(options))
