"""Engineering: the engineering menu and its debug commands.

    hmi_client.py --port 22529 engineering [--entry 6] [--vics-command LINE]
                                            [--dsss-command LINE]
                                            the engineering menu: its main page, one entry
                                            selected and the page as it reads then; with
                                            --vics-command also one debug command line for the
                                            VICS service, with --dsss-command one for the
                                            driving safety support and the safe-driving events
                                            it gives (commands that read files or invent traffic
                                            messages and states need [engineering] enabled; a
                                            DSSS command on a host here without it says so at
                                            once)
"""

import json
import sys

from .session import COMPONENT, Needs, Timeout
from .interfaces import ENGINEERING, SAFETY
from .startup import request_when_started, wait_started


def menu_of(message):
    return message.get("args", {}).get("engineeringInfos", {})


def print_menu(menu):
    print("menu: %s (level %d)" % (menu.get("title", ""), menu.get("selectedMenuLevel", 0)),
          flush=True)
    for index, item in enumerate(menu.get("menuItems", [])):
        print("  %d %s" % (index, item), flush=True)
    if menu.get("value"):
        print("  " + menu["value"].replace("\n", "\n  "), flush=True)


# The BL carries out no DSSS command with the engineering switch off (it logs why and answers
# an empty result, as it does for a command it carried out).
ENGINEERING_SWITCH = ("the host option --engineering.enabled=true (the BL carries out DSSS "
                      "commands only with it)")


async def engineering(client, entry, vics_command, dsss_command=None, expect=None):
    if dsss_command:
        # Nothing the BL answers tells whether the switch is on: the host's command line and
        # configuration do, when it runs here.
        if client.hosted is not None and not client.hosted.enabled("engineering", "enabled"):
            raise Needs(ENGINEERING_SWITCH)
        if client.hosted is None:
            print("engineering: nothing the BL answers tells whether the host has the engineering "
                  "switch: waiting %g s for the DSSS command's safe-driving events; otherwise it "
                  "needs %s" % (client.timeout, ENGINEERING_SWITCH), file=sys.stderr, flush=True)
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
    if vics_command:
        _, reply = await client.request(COMPONENT, ENGINEERING + ".ExecuteDebugCommand", {
            "debugInterface": "DEBUGINTERFACE_VICS", "id": 0, "debugCommand": vics_command})
        print("debug command answered: %s" % json.dumps(reply.get("args")), flush=True)
    if dsss_command:
        # A DSSS command the safety controller carries out shows as safe-driving events.
        _, reply = await client.request(COMPONENT, ENGINEERING + ".ExecuteDebugCommand", {
            "debugInterface": "DEBUGINTERFACE_DSSS", "id": 0, "debugCommand": dsss_command})
        print("DSSS command answered: %s" % json.dumps(reply.get("args")), flush=True)
        try:
            events = await client.signal(SAFETY + ".SafeDrivingEventFlags")
        except Timeout:
            # Debug commands that invent states run only with the engineering switch on.
            await client.request(COMPONENT, ENGINEERING + ".ExitEngineeringMenu")
            raise Needs(ENGINEERING_SWITCH) from None
        print("safe driving events: %d" % events["args"]["safeDrivingEventFlags"], flush=True)
    await client.request(COMPONENT, ENGINEERING + ".ExitEngineeringMenu")


def add_engineering(sub):
    service = sub.add_parser("engineering", help="the engineering menu, one entry changed")
    service.add_argument("--entry", type=int, default=6, help="main-page entry to select")
    service.add_argument("--vics-command", help="a VICS debug command line to run")
    service.add_argument("--dsss-command", help="a DSSS debug command line to run, for example "
                         "'SafeDrivingEvent 16'; the safe-driving events it gives are shown")
    service.add_argument("--expect", help="wait until the selected page shows this text")
    service.set_defaults(run=lambda client, options: engineering(
        client, options.entry, options.vics_command, options.dsss_command, options.expect))
