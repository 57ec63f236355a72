"""The framework side served to the BL (WrapperPopupControl, HomeTile, Adas, ...), and a popup
shown through the BL.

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
"""

import json

import websockets

from .session import AVAILABILITY, COMPONENT, Failure, Needs
from .interfaces import ADAS, FRAMEWORK, HOME_TILE, POPUP
from .startup import wait_until_served

FRAMEWORK_SIDE = "the host option --interface.json_framework_side=true"
FRAMEWORK_PEER = ("the framework side served beside it: framework-side in another terminal (and "
                  "the host option --interface.json_framework_side=true)")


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

    # Whether the BL has the framework side on at all: without it, a framework interface is
    # answered InvalidMethod, with it (and no side served yet) "server not connected".
    probe = await client.send_request(COMPONENT, POPUP + ".GetPopupContext")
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
        if kind in ("result", "error") and message.get("token") == probe:
            if message.get("builtinError") == "InvalidMethod":
                raise Needs(FRAMEWORK_SIDE)
            continue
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


async def require_framework_side(client):
    """Fails naming the host option when the BL has the framework side off."""
    try:
        await client.request(COMPONENT, POPUP + ".GetPopupContext")
    except Failure as error:
        if error.reply.get("builtinError") == "InvalidMethod":
            raise Needs(FRAMEWORK_SIDE) from None


async def popup(client, title, button, session):
    """Shows a popup of the framework side through the BL and follows its answers."""
    await require_framework_side(client)
    try:
        await wait_until_served(client, [POPUP, HOME_TILE])
    except Failure:
        raise Needs(FRAMEWORK_PEER) from None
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


def add_framework_side(sub):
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
    side.set_defaults(run=lambda client, options: framework_side(
        client, options.button, options.popups, options.adas, options.serve))


def add_popup(sub):
    shown = sub.add_parser("popup", help="a popup of the framework side, shown through the BL")
    shown.add_argument("--title", default="Route calculated")
    shown.add_argument("--button", default="OK")
    shown.add_argument("--session", type=int, default=7, help="the clientSessionID")
    shown.set_defaults(run=lambda client, options: popup(
        client, options.title, options.button, options.session))
