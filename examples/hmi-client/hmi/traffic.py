"""Traffic: traffic message details and the master switch, VICS over the FM tuner, and online
traffic (TrafficInfoExtension).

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
    hmi_client.py --port 22529 tpeg [--master on|off] [--wait-id 41] [--wait-lost]
                                            online traffic (the host as shipped, not with
                                            [main] traffic_source "vics"): the traffic
                                            master switch (--master changes it first, which
                                            starts a download), then
                                            the on-route message list, once it holds message
                                            --wait-id; --wait-lost waits for the service's
                                            lost-connection status
"""

import json

from .session import COMPONENT, Failure, Needs
from .interfaces import LIFECYCLE, TRAFFIC, TRAFFIC_INFO


VICS_SOURCE = ("the host option --main.traffic_source=vics (as shipped, Traffic and "
               "TrafficInfoExtension reach the online traffic controller, which keeps no VICS "
               "values)")


def vics_value(message):
    """The value of a VICS attribute; the online traffic controller, which the shipped host
    serves instead, holds none ("invalid")."""
    if message.get("invalid"):
        raise Needs(VICS_SOURCE)
    return message.get("args", {})


def details_of(message):
    return message.get("args", {}).get("trafficMessageDetailsInfo", {})


async def traffic(client, ids, master):
    """The details of traffic messages by id, as the engine reports them, and the traffic
    master switch (changed first when asked)."""
    await client.register(COMPONENT, TRAFFIC + ".TrafficMessageDetailsInfo", False)
    await client.register(COMPONENT, TRAFFIC_INFO + ".VicsSettings", True)
    settings = vics_value(await client.signal(TRAFFIC_INFO + ".VicsSettings"))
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
    source = vics_value(await client.signal(TRAFFIC_INFO + ".VicsSourceConnection"))
    if not source.get("isConnected"):
        source = (await client.signal(TRAFFIC_INFO + ".VicsSourceConnection",
                                      lambda m: m.get("args", {}).get("isConnected")))["args"]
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


def add_traffic(sub):
    messages = sub.add_parser("traffic", help="traffic messages with details; the master switch")
    messages.add_argument("--ids", type=int, nargs="*", default=[1, 2, 3],
                          help="traffic message ids whose details to show")
    messages.add_argument("--master", choices=("on", "off"),
                          help="switch the traffic master switch first")
    messages.set_defaults(run=lambda client, options: traffic(client, options.ids, options.master))


def add_vics(sub):
    vics_command = sub.add_parser("vics", help="VICS over the FM multiplex tuner")
    vics_command.add_argument("--area", type=int,
                              help="choose this FM information area (manual) first")
    vics_command.add_argument("--pages", action="store_true",
                              help="wait for reception and pages and show some of them")
    vics_command.set_defaults(run=lambda client, options: vics(client, options.area, options.pages))


def add_tpeg(sub):
    online = sub.add_parser("tpeg", help="online traffic: master switch, message list, reception")
    online.add_argument("--master", choices=("on", "off"),
                        help="switch the traffic master switch first (on starts a download)")
    online.add_argument("--wait-id", type=int, help="wait for the list to hold this message id")
    online.add_argument("--wait-lost", action="store_true",
                        help="wait for the service's lost-connection status first")
    online.set_defaults(run=lambda client, options: tpeg(
        client, options.master, options.wait_id, options.wait_lost))
