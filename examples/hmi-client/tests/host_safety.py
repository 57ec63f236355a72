#!/usr/bin/python3
"""Safety warnings through the host with the stand-in engine: the example client switches the
speed-limit reminder on over JSON and applies it, then guides to a destination; the stand-in's
vehicle drives faster than the reminder speed of its road, so the BL speaks the speed-limit
warning with the current and the limited speed (its text, built by the "warnings" script, is
in the host's log). The client then has the stand-in report the vehicle driving the wrong way
(a line in its request file, QZ_POS_REQUESTS): the client sees the wrong-way event over JSON and cancels the
warning, which clears the event; the BL spoke the wrong-way warning, and the host's log names
the connection that cancelled it. Meanwhile the BL's intelligent speed assistance told the
vehicle's CAN bus (the host's stand-in logs each message) that a route is guided once guidance
started, after the full set of values it sends when the bus becomes usable, and that none is
once guidance ended, and that the GNSS position is valid.

With --cameras the client instead waits, on the host as shipped (the engine warning features
off), for the two traffic cameras the stand-in places along the route: each comes over JSON as CameraTypeAndSpeed with its type and speed limit and goes
again once passed (the client says so only after the value that ends it, not on the value the
BL held before the drive), and the BL speaks each camera warning as the "warnings" script words
it; each camera icon the BL shows reaches the map views, and each one it removes leaves them. With
--end-demo the drive runs in demo mode, with the engine warning features on, which the client
ends at the first camera: the BL then removes that camera's icon from the map.

With --reminder the client drives over the reminder speed with the reminder on twice at the
same pace (`safety --drive`): first as a demo drive, during which the host's stand-in audio
player (QZ_AUDIO_JOURNAL) plays no speed warning, then guided as a normal drive, during which it
plays the warning. The reminder takes the speed and the road from the position controller, so
it speaks with the engine warning features ([IVI_REG_ENABLE] warning) off, the default, as with
them on (--warning).

    host_safety.py <qz_host> <qz_vorel.ini> <hmi_client.py>
                   [--cameras | --end-demo | --reminder [--warning]]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import time
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import DEBUG_LOG, read_log, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, journal_lines, wait_for_line  # noqa: E402

# The announcement scripts the script runner's tests use, the "warnings" script among them.
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                       "funit", "laser", "testdata")


# What the TTS controller is asked to speak, as the "warnings" script words it.
# The stand-in drives its country roads at 80 km/h (the script takes the figure as it comes).
SPEEDING = "speakSentence: You are driving 80 miles per hour, the limit is 60."
WRONG_WAY = "speakSentence: You are driving the wrong way."
# The speed assistance's messages as the host's CAN stand-in logs them: the first values, then
# guidance started and ended.
CAN_REFRESH = "qz_host: CAN NaviMethRD1MatchingPlanRoad 0"
CAN_GUIDED = "qz_host: CAN NaviMethRoutingFlag 1 1"
CAN_NOT_GUIDED = "qz_host: CAN NaviMethRoutingFlag 0 0"
CAN_FIX = "qz_host: CAN NaviMethGPSPositionStatus 0"
CAMERAS = [re.compile(r"Speed camera in \d+ meters, the limit is 50\."),
           re.compile(r"Red light camera in \d+ meters\.")]


def wait_for_log(log, text, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if text in read_log(log):
            return
        time.sleep(0.2)
    raise SystemExit("the host never logged %r" % text)


def run_wrong_way(log, client, port, requests):
    watcher = subprocess.Popen(
        # The drive leaves town (under the reminder speed) before the warning: longer waits.
        client_command(client, port, ["--timeout", "60", "safety", "--wrong-way",
                                      "--requests", requests]),
        stdout=subprocess.PIPE, text=True)
    try:
        lines = wait_for_line(watcher, "guidance active: true", 60)
        wait_for_log(log, CAN_GUIDED, 30)
        # More than five seconds over the limit on the stand-in's road; the client then has
        # the positioning report the wrong way.
        wait_for_log(log, SPEEDING, 30)
        lines += wait_for_line(watcher, "ok", 60)
        if watcher.wait(timeout=30) != 0:
            raise SystemExit("the safety command failed")
        expected = ["speed limit reminder: off, highway 120, expressway 80, other roads 60",
                    "speed limit reminder: on, highway 120, expressway 80, other roads 60",
                    "guidance active: true",
                    "faster than the other roads' reminder speed (60) for 6 s",
                    "speed-limit warning: the BL speaks it (the host's log and audio player)",
                    "safe driving events: 1 (wrong way)",
                    "wrong-way warning cancelled", "guidance active: false", "ok"]
        if lines != expected:
            raise SystemExit("the client printed %r" % lines)
        text = read_log(log)
        if WRONG_WAY not in text:
            raise SystemExit("the BL did not speak the wrong-way warning")
        if "SafetyExtension.ClearSafeDrivingEventFlag from connection" not in text:
            raise SystemExit("the host did not log who cancelled the warning")
        wait_for_log(log, CAN_NOT_GUIDED, 30)
        text = read_log(log)
        refresh, guided = text.find(CAN_REFRESH), text.find(CAN_GUIDED)
        if refresh < 0 or refresh > guided or text.rfind(CAN_NOT_GUIDED) < guided:
            raise SystemExit("the CAN bus did not hear the values, then guidance on and off")
        if CAN_FIX not in text:
            raise SystemExit("the CAN bus did not hear that the GNSS position is valid")
    finally:
        if watcher.poll() is None:
            watcher.kill()


# The warning handler's log of the demo drive's end clearing the shown camera.
DEMO_END_CLEARS = re.compile(r"clearWarningInfo, warningType: TRAFFICCAMERA[^\n]*\n"
                             r"(?:.*\n)*?.*removeCameraWarningIcon, warningId: \d+")


# The warning handler's camera icons shown and removed, and the map controller's doing it.
SHOWN_CAMERA = re.compile(r"showCameraWarningIcon, warningId: \d+, iconId: (\d+)")
REMOVED_CAMERA = re.compile(r"removeCameraWarningIcon, warningId: \d+,iconId: (\d+)")


def check_camera_icons(text):
    """Every camera icon the warning handler showed reached the map views (external icon type
    66), and every one it removed (a camera passed, or the demo drive's end) left them again."""
    shown = [(m.end(), m.group(1)) for m in SHOWN_CAMERA.finditer(text)]
    removed = [(m.end(), m.group(1)) for m in REMOVED_CAMERA.finditer(text)]
    if not shown or not removed:
        raise SystemExit("the warning handler showed or removed no camera icon")
    for at, icon in shown:
        if text.find("BLMapController::showIcon called lat <coordinate> lon <coordinate> "
                     "id %s externalIconType 66" % icon, at) < 0:
            raise SystemExit("the camera icon %s did not reach the map" % icon)
    for at, icon in removed:
        if not re.compile(r"BLMapController::removeIcon called id%s\b" % icon).search(text, at):
            raise SystemExit("the camera icon %s was not removed from the map" % icon)


def safety_lines(client, port, arguments, verbose=False):
    """What the client's safety command printed, up to its "ok" (with verbose every message
    too, not echoed)."""
    if verbose:
        done = subprocess.run(client_command(client, port, ["--verbose", "safety"] + arguments),
                              stdout=subprocess.PIPE, text=True, timeout=240)
        if done.returncode != 0:
            raise SystemExit("the safety command failed: %s" % done.stdout[-3000:])
        return done.stdout.splitlines()
    watcher = subprocess.Popen(client_command(client, port, ["safety"] + arguments),
                               stdout=subprocess.PIPE, text=True)
    try:
        lines = wait_for_line(watcher, "ok", 120)
        if watcher.wait(timeout=30) != 0:
            raise SystemExit("the safety command failed")
    finally:
        if watcher.poll() is None:
            watcher.kill()
    return lines


def check_demo_end(host_log, client, port):
    lines = safety_lines(client, port, ["--cameras", "1", "--end-demo"])
    expected = ["speed limit reminder: off, highway 120, expressway 80, other roads 60",
                "speed limit reminder: on, highway 120, expressway 80, other roads 60",
                "guidance active: true", "demo drive started",
                "traffic camera: CAMERA_FIXED_SPEED, limit 50 km/h", "demo drive ended",
                "guidance active: false", "ok"]
    if lines != expected:
        raise SystemExit("the client printed %r" % lines)
    if not DEMO_END_CLEARS.search(read_log(host_log)):
        raise SystemExit("the end of the demo drive did not remove the camera's icon")
    check_camera_icons(read_log(host_log))


# What the audio player plays of the speed warning, as the "warnings" script words it; the
# current speed is the stand-in's road pace.
SPEED_WARNING = re.compile(r"^speak You are driving \d+ miles per hour, the limit is 60\.$")
# Long enough over the reminder speed for the warning (more than five seconds), with room for a
# loaded machine.
OVER_SECONDS = "12"
# Some 35 km of road north of Ulm: a country road between two town streets, long enough for
# OVER_SECONDS over the reminder speed.
COUNTRY_ROAD = ["--to", "48.65", "9.99"]


def speed_warnings(played, first):
    lines = journal_lines(played) if os.path.exists(played) else []
    return [line for line in lines[first:] if SPEED_WARNING.match(line)]


def check_reminder(client, port, played):
    def expected(demo):
        off = "speed limit reminder: off, highway 120, expressway 80, other roads 60"
        on = "speed limit reminder: on, highway 120, expressway 80, other roads 60"
        over = "faster than the other roads' reminder speed (60) for %s s" % OVER_SECONDS
        if demo:
            return [off, "guidance active: true", "demo drive started at the road's pace", on,
                    over, off, "demo drive ended", "guidance active: false", "ok"]
        return [off, "guidance active: true", on, over, off, "guidance active: false", "ok"]

    lines = safety_lines(client, port, ["--drive", OVER_SECONDS, "--demo"] + COUNTRY_ROAD)
    if lines != expected(True):
        raise SystemExit("the client printed %r" % lines)
    if speed_warnings(played, 0):
        raise SystemExit("the speed warning was spoken during the demo drive: %r" %
                         speed_warnings(played, 0))
    first = len(journal_lines(played)) if os.path.exists(played) else 0
    lines = safety_lines(client, port, ["--drive", OVER_SECONDS] + COUNTRY_ROAD)
    if lines != expected(False):
        raise SystemExit("the client printed %r" % lines)
    # Spoken during the drive; the player may still be at it.
    deadline = time.monotonic() + 30
    while not speed_warnings(played, first):
        if time.monotonic() > deadline:
            raise SystemExit("the audio player played no speed warning during the drive")
        time.sleep(0.2)


CAMERA_SIGNAL = "com.quellor.navigation.SafetyExtension.CameraTypeAndSpeed"


def camera_order(messages):
    """What the client printed of the cameras (C a camera, P passed) among the CameraTypeAndSpeed
    values it received (k a camera, u none), in the order of its output."""
    order = ""
    for line in messages:
        if line.startswith("<< ") and '"signal":"%s"' % CAMERA_SIGNAL in line:
            order += "u" if '"cameraType":"CAMERA_UMKNOWN"' in line else "k"
        elif line.startswith("traffic camera: "):
            order += "C"
        elif line == "traffic camera passed":
            order += "P"
    return order


def check_cameras(host_log, client, port):
    # Every message as it comes (--verbose): a camera is passed once a value without it came.
    messages = safety_lines(client, port, ["--cameras", "2"], verbose=True)
    order = camera_order(messages)
    if order.count("P") != 2 or re.search(r"C[^u]*P", order):
        raise SystemExit("a camera was said passed before the value that ends it: %s" % order)
    lines = [line for line in messages if not line.startswith(("<< ", ">> "))]
    expected = ["speed limit reminder: off, highway 120, expressway 80, other roads 60",
                "speed limit reminder: on, highway 120, expressway 80, other roads 60",
                "guidance active: true",
                "traffic camera: CAMERA_FIXED_SPEED, limit 50 km/h", "traffic camera passed",
                "traffic camera: CAMERA_FIXED_SPEED_AND_RED_LIGHT, limit 60 km/h",
                "traffic camera passed", "guidance active: false", "ok"]
    if lines != expected:
        raise SystemExit("the client printed %r" % lines)
    text = read_log(host_log)
    for spoken in CAMERAS:
        if not spoken.search(text):
            raise SystemExit("the BL did not speak a camera warning like %r" % spoken.pattern)
    check_camera_icons(text)


def main():
    host, config, client = sys.argv[1:4]
    cameras = "--cameras" in sys.argv[4:]
    end_demo = "--end-demo" in sys.argv[4:]
    reminder = "--reminder" in sys.argv[4:]
    # The engine warning features: on for the wrong way (the engine's position statuses) and the
    # demo drive's cameras; the cameras of a normal drive come with them off, as shipped.
    warning = not (reminder or cameras) or "--warning" in sys.argv[4:]
    with tempfile.TemporaryDirectory() as state:
        requests = os.path.join(state, "pos-requests.txt")
        open(requests, "w").close()
        played = os.path.join(state, "audio-journal.txt")
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_POS_REQUESTS=requests,
                           QZ_AUDIO_JOURNAL=played)
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, DEBUG_LOG,
                              "--interface.json_port=%d" % port,
                              "--IVI_REG_ENABLE.warning=%s" % ("true" if warning else "false"),
                              # Out of town (under the reminder speed) sooner; the country
                              # road still takes twenty seconds or more.
                              "--pellium.demo_speed=%d" % (30 if cameras or end_demo else 60),
                              "--guidance.laser_lua_path=" + os.path.abspath(SCRIPTS)],
                log, environment)
            try:
                subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
                if reminder:
                    check_reminder(client, port, played)
                elif end_demo:
                    check_demo_end(log, client, port)
                elif cameras:
                    check_cameras(log, client, port)
                else:
                    run_wrong_way(log, client, port, requests)
            except BaseException:
                kill_host(process, log)
                raise
            stop_host(process, log)
    if reminder:
        print("the reminder kept quiet during the demo drive and spoke during the normal drive "
              "at the same pace (engine warning features %s)" % ("on" if warning else "off"))
    elif end_demo:
        print("the end of the demo drive cleared the camera warning the HMI saw")
    elif cameras:
        print("the HMI saw both traffic cameras with their type and speed; the BL spoke them")
    else:
        print("the BL spoke the speed-limit and the wrong-way warnings; the HMI cancelled the "
              "latter; the CAN bus heard guidance start and end")


if __name__ == "__main__":
    main()
