"""NavMiddleware: the head unit's middleware side (heartbeats, connection, system language).

    hmi_client.py --port 22529 middleware [--heartbeats 3] [--language LANGUAGE_RU]
                  [--lifecycle-language RUSSIAN ...] [--requests FILE] [--navi-start]
                                            a heartbeat, which starts the link to the
                                            middleware, the middleware reporting itself
                                            connected (NotifyConnected), the other heartbeats
                                            and, with --language, the system language it
                                            reports (NotifySystemLanguage) waited for; with
                                            --lifecycle-language RUSSIAN ... the navigation's
                                            own (Lifecycle SystemLanguageChanged), each in
                                            turn. With the host's request file
                                            (QZ_MIDDLEWARE_REQUESTS, or --requests FILE) the
                                            client writes the head unit's line for each
                                            language itself ("SetSystemLanguage 2"); without
                                            one another side has to. With --navi-start, the
                                            map view shown again once the head unit started
                                            navigation (Map MapVisibleAfterNaviStart)
"""

import asyncio
import json
import os
import sys

from .session import COMPONENT, Failure, Needs, Timeout
from .interfaces import LIFECYCLE, MAP, MIDDLEWARE
from .arguments import MIDDLEWARE_REQUESTS, append_request, host_lacks, request_file

# The head unit's language numbers (its SetSystemLanguage line), by NavMiddleware's names and by
# the language codes the navigation turns them into.
HEAD_UNIT_LANGUAGES = {"LANGUAGE_EN": 0, "LANGUAGE_VN": 1, "LANGUAGE_RU": 2,
                       "ENGLISH_US": 0, "VIETNAMESE": 1, "RUSSIAN": 2}


# How long a heartbeat's NotifyConnected is waited for before the link counts as up already.
LINK_WAIT = 5.0


async def heartbeat(client):
    """One HeartBeat. Until the head unit's start-up exchange has ended the BL leaves the first
    two unanswered, which reaches the client as not processed."""
    method = MIDDLEWARE + ".HeartBeat"
    token = await client.send_request(COMPONENT, method)
    reply = await client.take(lambda m: m.get("type") in ("result", "error")
                              and m.get("token") == token, "answer to " + method)
    if reply.get("type") != "result" and reply.get("builtinError") != "NotProcessed":
        raise Failure("%s answered %s" % (method, json.dumps(reply)), reply)


async def heartbeat_linked(client):
    """A heartbeat, and the link to the middleware up: NotifyConnected (a value without fields,
    the one held delivered at the sign-in, which the caller has taken) is pushed when the
    heartbeat starts the link; when none comes, the link was up already."""
    connected = MIDDLEWARE + ".NotifyConnected"
    await heartbeat(client)
    try:
        await asyncio.wait_for(client.signal(connected), LINK_WAIT)
    except asyncio.TimeoutError:
        pass


def head_unit_line(language):
    """The request line with which the head unit reports the language."""
    if language not in HEAD_UNIT_LANGUAGES:
        raise Failure("the head unit reports no language %s: one of %s"
                      % (language, ", ".join(sorted(HEAD_UNIT_LANGUAGES))))
    return "SetSystemLanguage %d" % HEAD_UNIT_LANGUAGES[language]


async def reported(client, signal, field, wanted, held, requests, label):
    """Waits until the signal's field is the wanted language, the head unit's line written first
    to the request file when there is one and the language is not the one held; the value."""
    value = held
    if value != wanted:
        if requests:
            append_request(requests, head_unit_line(wanted))
        try:
            while value != wanted:
                value = (await client.signal(signal)).get("args", {}).get(field)
                print("%s: %s" % (label, value), flush=True)
        except Timeout:
            if requests:
                raise Failure("the head unit's %r in %s did not make it %s (the host reads "
                              "another request file?)" % (head_unit_line(wanted), requests,
                                                          wanted)) from None
            raise Needs("a head unit that reports %s: %s (the client then writes the line)"
                        % (wanted, MIDDLEWARE_REQUESTS)) from None
    else:
        print("%s: %s" % (label, value), flush=True)
    return value


async def middleware(client, heartbeats, language, lifecycle_language=None, navi_start=False,
                     requests=None):
    """The head unit's side of the middleware exchange: a heartbeat, which starts the
    navigation's link to the middleware, then the middleware reporting itself connected
    (NotifyConnected), then the other heartbeats (the first two before the start-up exchange
    are answered but not passed on); with a language, the head unit's system language as the
    navigation passes it on (NotifySystemLanguage), waited for until it is that one; with a
    lifecycle language, the navigation's own system language (Lifecycle SystemLanguageChanged,
    language codes such as RUSSIAN) waited for until it has been each of them in turn. With the
    host's request file, the head unit's line for each language is written there."""
    awaited = ([language] if language else []) + (lifecycle_language or [])
    for wanted in awaited:
        head_unit_line(wanted)
    if awaited and not requests and host_lacks(client, "QZ_MIDDLEWARE_REQUESTS"):
        # No head unit reports to this host: its stand-in middleware reads that file.
        raise Needs(MIDDLEWARE_REQUESTS)
    # Said at once: the waits below end in the same words when no head unit reports (a host
    # that reads the file gets its lines from another writer: no need to say it).
    if awaited and not requests and client.hosted is None:
        print("middleware: no request file here: waiting %g s for a head unit to report %s; "
              "otherwise it needs %s" % (client.timeout, ", ".join(awaited), MIDDLEWARE_REQUESTS),
              file=sys.stderr, flush=True)
    connected = MIDDLEWARE + ".NotifyConnected"
    spoken = MIDDLEWARE + ".NotifySystemLanguage"
    system = LIFECYCLE + ".SystemLanguageChanged"
    await client.register(COMPONENT, connected, True)
    await client.register(COMPONENT, spoken, True)
    # The values held so far.
    await client.signal(connected)
    held_spoken = (await client.signal(spoken)).get("args", {}).get("systemLanguage")
    held_system = None
    if lifecycle_language is not None:
        await client.register(COMPONENT, system, True)
        held_system = (await client.signal(system)).get("args", {}).get("LanguageCode")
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
        await heartbeat(client)
    print("heartbeats answered: %d" % heartbeats, flush=True)
    # Without a request file the language comes from elsewhere: the one held is a language
    # reported before, not the one awaited.
    if language is not None:
        await reported(client, spoken, "systemLanguage", language,
                       held_spoken if requests else None, requests, "system language")
    for wanted in lifecycle_language or []:
        held_system = await reported(client, system, "LanguageCode", wanted,
                                     held_system if requests else None, requests,
                                     "lifecycle language")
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
    mw.add_argument("--requests", metavar="FILE",
                    help="the host's QZ_MIDDLEWARE_REQUESTS file: the client writes the head "
                    "unit's language line there (default QZ_MIDDLEWARE_REQUESTS)")
    mw.set_defaults(run=lambda client, options: middleware(
        client, options.heartbeats, options.language, options.lifecycle_language,
        options.navi_start, request_file(client, options, "QZ_MIDDLEWARE_REQUESTS")))
