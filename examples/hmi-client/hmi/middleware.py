"""NavMiddleware: the head unit's middleware side (heartbeats, connection, system language).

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
"""

import asyncio

from .session import COMPONENT
from .interfaces import LIFECYCLE, MAP, MIDDLEWARE


# How long a heartbeat's NotifyConnected is waited for before the link counts as up already.
LINK_WAIT = 5.0


async def heartbeat_linked(client):
    """A heartbeat, and the link to the middleware up: NotifyConnected (a value without fields,
    the one held delivered at the sign-in, which the caller has taken) is pushed when the
    heartbeat starts the link; when none comes, the link was up already."""
    connected = MIDDLEWARE + ".NotifyConnected"
    await client.request(COMPONENT, MIDDLEWARE + ".HeartBeat")
    try:
        await asyncio.wait_for(client.signal(connected), LINK_WAIT)
    except asyncio.TimeoutError:
        pass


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
    await heartbeat_linked(client)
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


def add_middleware(sub):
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
    mw.set_defaults(run=lambda client, options: middleware(
        client, options.heartbeats, options.language, options.lifecycle_language,
        options.navi_start))
