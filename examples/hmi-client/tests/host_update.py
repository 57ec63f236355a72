#!/usr/bin/python3
"""A map-data update through the host: with a medium folder holding "NaviUpdate" (its
METADATA.JSON and two packages) that the host announces (QZ_HOST_MEDIA), the example client walks
the start-up road, finds the medium among the devices, asks for its offer, cancels it and is
offered again, lists the available updates and installs one of them with its progress signals to
the end.

With --incremental the update library runs: the medium offers an incremental update of two
region packages, one region is chosen and downloaded, installed and applied by the stand-in
update service to the end.

With --full the medium holds a full update, and the update library installs it to the end.
With --carmaker the car maker's update installs the announced medium's package, and the system
restarts when the installation is finished.

    host_update.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--incremental | --full | --carmaker]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)


def make_medium(root):
    folder = os.path.join(root, "NaviUpdate")
    os.makedirs(os.path.join(folder, "maps"))
    for name in ("maps/region1.pkg", "maps/region2.pkg"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * 1024)
    with open(os.path.join(folder, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": ["maps/region1.pkg", "maps/region2.pkg"]}, f)


def make_incremental_medium(root):
    folder = os.path.join(root, "NaviUpdate")
    os.makedirs(os.path.join(folder, "PU"))
    names = ["PU/north.pkg", "PU/south.pkg"]
    for name, size in zip(names, (2048, 4096)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * size)
    with open(os.path.join(folder, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": names}, f)


def announced_medium(make, command, arguments):
    """A session with the host announcing a medium that make fills; the client's last output."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryDirectory() as medium:
        make(medium)
        os.environ["QZ_HOST_MEDIA"] = medium
        return session(host_args[0], host_args[1], host_args[2], state, [command], arguments,
                       timeout=150)[-1]


def incremental():
    with tempfile.TemporaryDirectory() as maps:
        with open(os.path.join(maps, "map.db"), "wb") as f:
            f.write(b"\0" * 1024)
        output = announced_medium(make_incremental_medium, ["update", "--region", "south"],
                                  ["--IVI.dbupdate_enabled=true", "--IVI.dbupdates_arguments=maps",
                                   "--IVI.dbupdate_PURelativePath=NaviUpdate/PU",
                                   "--IVI.dbupdate_dbpath=" + maps])
    for line in ("medium: device", "available: 2 updates", " 1-north 202612 (2048 bytes)",
                 " 2-south 202612 (4096 bytes)", "chosen region: 2-south", "selected: 1 of 2",
                 "update: DOWNLOAD_IN_PROGRESS", "update: DOWNLOAD_FINISHED",
                 "update: INSTALLATION_IN_PROGRESS", "update: INSTALLATION_FINISHED",
                 "update finished"):
        if line not in output:
            raise SystemExit("the client did not report %r" % line)
    print("one region of an incremental update downloaded, installed and applied")


def make_full_medium(root):
    folder = os.path.join(root, "NaviUpdate")
    os.makedirs(os.path.join(folder, "FU"))
    with open(os.path.join(folder, "FU", "map.img"), "wb") as f:
        f.write(b"\0" * 8192)
    with open(os.path.join(folder, "METADATA.JSON"), "w", encoding="utf-8") as f:
        json.dump({"version": "2026.12", "packages": ["FU/map.img"]}, f)


def announced(command, lines):
    """A session with the host announcing a full-update medium; the client's output checked."""
    with tempfile.TemporaryDirectory() as maps:
        output = announced_medium(make_full_medium, command,
                                  ["--IVI.dbupdate_enabled=true", "--IVI.dbupdates_arguments=maps",
                                   "--IVI.dbupdate_FURelativePath=NaviUpdate/FU",
                                   "--IVI.dbupdate_dbpath=" + maps])
    for line in lines:
        if line not in output:
            raise SystemExit("the client did not report %r" % line)


host_args = sys.argv[1:4]


def main():
    if "--incremental" in sys.argv[4:]:
        incremental()
        return
    if "--full" in sys.argv[4:]:
        announced(["update"],
                  ["medium: device", "FULL_UPDATE", "available: 1 updates", "offer cancelled",
                   "selected: 1 of 1", "update: INSTALLATION_IN_PROGRESS", "update finished"])
        print("the announced medium's full update was installed to the end")
        return
    if "--carmaker" in sys.argv[4:]:
        announced(["carmaker-update"],
                  ["package: ZTDBU_INFO_AVAILABLEFILE", "install: ZTDBU_STATUS_INSTALLING 100%",
                   "restarting", "restarted"])
        print("the car maker's package was installed and the system restarted")
        return
    output = announced_medium(make_medium, ["update"], ["--IVI.dbupdate_demo_success=true"])
    for line in ("medium: device", "available: 2 updates", "selected: 1 of 2",
                 "update: DOWNLOAD_IN_PROGRESS", "update: INSTALLATION_IN_PROGRESS",
                 "update finished", "offer cancelled"):
        if line not in output:
            raise SystemExit("the client did not report %r" % line)
    if output.count("available: 2 updates") != 2:
        raise SystemExit("the update was not offered again after the cancel")
    print("an offer was cancelled, the next one listed and installed to the end")


if __name__ == "__main__":
    main()
