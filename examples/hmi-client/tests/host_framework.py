#!/usr/bin/python3
"""The framework side served by a JSON peer, through the host: the example client's
"framework-side" command connects as the framework side and offers WrapperPopupControl and
HomeTile when the BL asks which interfaces it serves; the BL then serves both to its own JSON
clients. The example client's "popup" command builds a popup in a popup context and shows it
through the BL; every request reaches the framework side with its arguments (it prints what it
got), its answers come back to the client (the composed context as the result of
GetPopupContext), and the framework side's response, the user's answer and the home-tile
button it reports reach the client as the BL's signals. Once the framework side has left,
a request for a popup is refused at once instead of waiting for an answer that cannot come;
a framework side that comes back serves the next popup alike. A framework side that serves Adas
too has the BL's guidance and map controllers follow its traffic-jam pilot state once the
system is up. A number an HMI dials through the BL reaches the framework side only when it is
dialable.

    host_framework.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import DEBUG_LOG, start_host  # noqa: E402  (exits 77 without python3-websockets)
from host_safety import wait_for_log  # noqa: E402
from host_speech import client_command  # noqa: E402

POPUP = "com.quellor.framework.WrapperPopupControl"
HOME_TILE = "com.quellor.framework.HomeTile"
ADAS = "com.quellor.framework.Adas"
DIAL = "com.quellor.framework.WrapperBluetoothControl.RequestDialPhone"
CONTEXT = json.dumps([{"title": "Route calculated"}, {"button": "OK"}], sort_keys=True)
SHOW = {"clientSessionID": 7, "ePopupType": "POPUP_TYPE_POPUP",
        "ePopupSideType": "POPUP_SIDE_TYPE_ONEBUTTON", "ePopupSize": "POPUP_SIZE_SMALL",
        "popupContext": CONTEXT, "priority": 1}

# What the framework side must have been asked, in order, with the arguments as it read them.
REQUESTS = [
    "request StartPopupJSONContext null",
    'request AddJSONPopupTitle {"title": "Route calculated"}',
    'request AddJSONPopupButton {"buttonText": "OK"}',
    "request FinishPopupJSONContext null",
    "request GetPopupContext null",
    "request RequestShowPopup " + json.dumps(SHOW, sort_keys=True),
]
# The BL subscribes every signal of both interfaces once the framework side offers them.
REGISTERED = {"register %s.%s" % (POPUP, name) for name in (
    "ResponseShowPopup", "ResponseHidePopup", "NotifyPopupResult", "ResponseUpdatePopup",
    "NotifyStatusChanged")} | {"register %s.%s" % (HOME_TILE, name) for name in (
        "SelectListItem", "SelectButton")}
SHOWN = ["popup context: " + CONTEXT, "popup shown: handle 1, POPUP_RESPONSE_OK",
         "popup answered: handle 1, POPUP_RESULT_BUTTON1, checked false",
         "home tile button: HOME", "ok"]


def serve_one_popup(client, port):
    """A framework side that answers one popup, and the client that shows it; the processes."""
    side = subprocess.Popen(client_command(client, port, ["framework-side", "--popups", "1"]),
                            stdout=subprocess.PIPE, text=True)
    try:
        shown = subprocess.run(client_command(client, port, ["popup"]), timeout=90,
                               stdout=subprocess.PIPE, text=True)
        sys.stdout.write(shown.stdout)
        if shown.returncode != 0:
            raise SystemExit("the popup command failed")
        if shown.stdout.splitlines() != SHOWN:
            raise SystemExit("the client printed %r" % shown.stdout.splitlines())
        # The framework side leaves after the popup it answered.
        output, _ = side.communicate(timeout=60)
    except BaseException:
        if side.poll() is None:
            side.kill()
            side.wait()
        raise
    sys.stdout.write(output)
    lines = output.splitlines()
    if side.returncode != 0 or lines[-1:] != ["ok"]:
        raise SystemExit("the framework side did not end cleanly")
    requests = [line for line in lines if line.startswith("request ")]
    # The popup command first asks whether the BL has the framework side on at all; that
    # request reaches the side when the side is already served.
    if requests[:1] == ["request GetPopupContext null"] and requests[1:2] == REQUESTS[:1]:
        requests = requests[1:]
    if requests != REQUESTS:
        raise SystemExit("the framework side was asked %r" % requests)
    registered = {line for line in lines if line.startswith("register ")}
    if registered != REGISTERED:
        raise SystemExit("the BL registered %r" % sorted(registered))

# What the guidance and the map controller log when the traffic-jam pilot state reaches them.
PILOT_LOGGED = ["BLGuidanceController::TrafficJamPilotSubscription, onStatus m_trafficJamPilotState: 0",
                "BLMapController TrafficJamPilot onStatus"]


def follow_traffic_jam_pilot(log, client, port):
    """A framework side serving Adas as well: once the system is up the BL's controllers
    subscribe its traffic-jam pilot through the framework side's Adas and take its state."""
    side = subprocess.Popen(client_command(client, port, ["framework-side", "--adas", "OPERATING"]),
                            stdout=subprocess.PIPE, text=True)
    try:
        subprocess.run(client_command(client, port, ["startup"]), timeout=90, check=True,
                       stdout=subprocess.DEVNULL)
        for text in PILOT_LOGGED:
            wait_for_log(log, text, 30)
    finally:
        side.terminate()
        output, _ = side.communicate(timeout=30)
    sys.stdout.write(output)
    if "register %s.TrafficJamPilot" % ADAS not in output.splitlines():
        raise SystemExit("the BL did not subscribe the traffic-jam pilot")


def dial_through_the_bl(client, port):
    """A framework side serving the phone as well: a number reaches it with its text as a
    dialler takes it (pauses and waits too), one with a control character is refused by the BL
    and never reaches it."""
    side = subprocess.Popen(client_command(client, port, ["framework-side", "--serve",
                                                          "WrapperBluetoothControl"]),
                            stdout=subprocess.PIPE, text=True)
    try:
        for number, dialled in (("+49 (30) 123-456", True), ("0900 123;1", True),
                                ("0900\u0007123", False), ("0711\n1", False), ("1" * 33, True),
                                ("*#06#", True)):
            dial = subprocess.run(
                client_command(client, port, ["call", "--wait", DIAL,
                                              json.dumps({"phoneNumber": number})]),
                timeout=60, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if (dial.returncode == 0) != dialled:
                raise SystemExit("dialling %r: %r %r" % (number, dial.stdout, dial.stderr))
    finally:
        side.terminate()
        output, _ = side.communicate(timeout=30)
    sys.stdout.write(output)
    requests = [line for line in output.splitlines() if line.startswith("request ")]
    expected = ['request RequestDialPhone {"phoneNumber": "+49 (30) 123-456"}',
                'request RequestDialPhone {"phoneNumber": "0900 123;1"}',
                'request RequestDialPhone {"phoneNumber": "%s"}' % ("1" * 33),
                'request RequestDialPhone {"phoneNumber": "*#06#"}']
    if requests != expected:
        raise SystemExit("the framework side was asked %r" % requests)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, DEBUG_LOG,
                               "--interface.json_port=%d" % port,
                              "--interface.json_framework_side=true"],
                log, environment)
            try:
                serve_one_popup(client, port)
                # Now nobody serves the popups: the BL refuses the request with an error reply.
                left = subprocess.run(
                    client_command(client, port, ["call", POPUP + ".StartPopupJSONContext"]),
                    timeout=60, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                if left.returncode == 0 or POPUP + ".StartPopupJSONContext answered" not in left.stderr:
                    raise SystemExit("without the framework side the client got %r %r"
                                     % (left.stdout, left.stderr))
                sys.stdout.write(left.stderr)
                # A framework side that comes back is asked and subscribed anew, and serves alike.
                serve_one_popup(client, port)
                follow_traffic_jam_pilot(log, client, port)
                dial_through_the_bl(client, port)
                process.send_signal(signal.SIGTERM)
                status = process.wait(timeout=30)
                if status != 0:
                    raise SystemExit("the host exited with %d" % status)
            except BaseException:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                log.seek(0)
                sys.stderr.write(log.read()[-8000:])
                raise
    print("the framework side served a popup and the home tile to the HMI through the BL, twice,"
          " its traffic-jam pilot state to the BL's controllers and only dialable numbers"
          " to its phone")

if __name__ == "__main__":
    main()
