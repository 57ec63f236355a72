"""Speech: the announcements the speech-dialogue side hears, voice guidance, spoken addresses.

    hmi_client.py --port 22529 speak [--count 3]
                                            the speech-dialogue side: prints the parts of the
                                            navigation's announcements (Speech Announcements) as
                                            they come, until --count parts were heard or the
                                            guided drive beside it ended (which it says)
    hmi_client.py --port 22529 speech [--via 48.45 10.07] [--to 48.52 10.07] [--quiet 3]
                                            voice guidance: a route through the stops, guidance
                                            on it, and every announcement the navigation hands
                                            to its speech output (Speech Announcements); after
                                            the first the current one is asked for again
                                            (RetriggerAcousticOutput) and announced once more

Speech Announcements is pushed when the navigation's speech output takes an announcement to
play (before it is played, also when it waits behind another one): what these commands print
is what was announced, in that order; the host's audio player journals what it played
(QZ_AUDIO_JOURNAL, platform/README.md).
"""

import asyncio
import contextlib
import sys
import time

from .session import COMPONENT, Failure, Needs, Timeout
from .interfaces import GUIDANCE, LOCATION_INPUT, ROUTING, SPEECH
from .address import set_current_location
from .arguments import NEAR_TO, NEAR_VIA, add_tour, tour_of
from .guidance import follow_deadline, guidance_went_on, guide_tour, stop_followed, take_followed

# Guidance passes on no repeat within half a second of its construction (before the BL serves
# JSON) or of the repeat before (before this session began), and answers one it drops as done:
# the request waits that long after the BL first answered, and a little more.
REPEAT_SPACING = 0.6

SPEAKING = ("an announcement: a guided drive beside it, from another client (hmi_client.py "
            "guide, or speech, in another terminal)")
# What a drive beside it that ended says: how much of it was heard; with nothing heard, how to
# hear some.
DRIVE_ENDED = ("the guided drive beside it ended after %d of the %d announcement parts awaited "
               "(--count): nothing more is spoken")
NOTHING_HEARD = (" (a guide command's whole drive takes about two minutes at the shipped demo "
                 "speed: give the drive beside it a longer --follow, or none)")


async def speak(client, count):
    """The announcement parts the navigation pushes to the speech-dialogue side, one line each:
    its type, whether it was spoken at once, and its texts or record files. Guidance speaks
    them: while it is active the parts may be minutes apart and are waited for as long; while
    it is not, one answer's time, then the command says it needs a guided drive beside it."""
    # The value held so far comes first (the default, marked invalid, before any announcement):
    # from then on every part reaches this client.
    announcements, active = SPEECH + ".Announcements", GUIDANCE + ".GuidanceActive"
    guided = await client.guidance_active()
    await client.register(COMPONENT, announcements, True)
    await client.signal(announcements)
    # Announcements come from guidance, or from the host's TTS request file when it has one.
    requested = client.hosted is None or client.hosted.variable("QZ_TTS_REQUESTS") is not None
    if not guided and not requested:
        raise Needs(SPEAKING)
    # Said at once: the wait below ends in the same words when nothing speaks.
    if not guided:
        print("speak: guidance is not active: waiting %g s for an announcement; otherwise it "
              "needs %s" % (client.timeout, SPEAKING), file=sys.stderr, flush=True)
    print("listening to", announcements, flush=True)
    heard = 0
    while heard < count:
        try:
            with client.following() if guided else contextlib.nullcontext():
                message = await client.take(lambda m: m.get("type") == "signal" and m.get(
                    "signal") in (announcements, active), "announcement (guidance active: %s)"
                    % str(guided).lower())
        except Timeout:
            raise Needs(SPEAKING) from None
        args = message.get("args", {})
        if message["signal"] == active:
            was_guided, guided = guided, args.get("isGuidanceActive") is True
            if was_guided and not guided and not requested:
                # What was heard was the drive's: the command ends with it, and says so.
                if heard:
                    print(DRIVE_ENDED % (heard, count), flush=True)
                    return
                raise Failure(DRIVE_ENDED % (heard, count) + NOTHING_HEARD)
            continue
        # The value held before the first announcement.
        if not args.get("contexts"):
            continue
        kind = "file" if args.get("announcementType") == "NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE" \
            else "text"
        print("announcement %s%s: %s" % (kind, " (immediate)" if args.get("immediate") else "",
                                         " | ".join(args["contexts"])), flush=True)
        heard += 1


async def speak_address(client, levels, set_location):
    """A spoken address as the speech-dialogue side hands it over (Speech SdsCheckAddress):
    prints the part the navigation confirmed with its options and the levels it asks for next;
    when a house number is asked for, the house numbers it offers (RequestSdsHouseNumberPatterns);
    with set_location the matched address becomes the current location."""
    name = SPEECH + ".CurrentSDSAddressWithOptions"
    await client.register(COMPONENT, name, True)
    await client.signal(name)
    elements = [{"addressElementType": kind, "data": data, "elementOptions": {"isAmbiguous": False}}
                for kind, data in levels if data]
    await client.request(COMPONENT, SPEECH + ".SdsCheckAddress",
                         {"sdsAddress": {"addressElements": elements}})
    value = (await client.signal(name))["args"]["sdsAddressWithOptions"]
    confirmed = ["%s %s" % (e["addressElementType"], e["data"])
                 for e in value["address"]["addressElements"]]
    options = value["addressOptions"]
    print("confirmed: %s" % (", ".join(confirmed) or "nothing"), flush=True)
    print("navigable: %s, removed a level: %s, more levels: %s, house number valid: %s" % tuple(
        str(bool(options.get(key))).lower() for key in (
            "isNavigable", "hasRemovedInvalidEntry", "areMoreEntriesPossible",
            "isHousenumberValid")), flush=True)
    print("next: %s" % (", ".join(value.get("addressElementTypes", [])) or "nothing"), flush=True)
    if options.get("isHousenumberAvailable") and not options.get("isHousenumberValid"):
        patterns_name = SPEECH + ".SdsHouseNumberPatternsInfo"
        await client.register(COMPONENT, patterns_name, True)
        await client.signal(patterns_name)
        await client.request(COMPONENT, SPEECH + ".RequestSdsHouseNumberPatterns")
        patterns = (await client.signal(patterns_name))["args"]["sdsHouseNumberPatternsInfos"]
        print("house numbers: %s (from %s to %s)" % (", ".join(patterns.get("patterns", [])),
                                                     patterns.get("minimum", ""),
                                                     patterns.get("maximum", "")), flush=True)
    if set_location:
        for signal in ("CurrentLocationString", "LocationDetails"):
            await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
        await set_current_location(client, COMPONENT, SPEECH + ".SetLocationWithSdsInput")


async def voice_guidance(client, via, destination, quiet, stop=False, own=True):
    """Voice guidance as the speech-dialogue side is told of it: a route through the stops and
    guidance on it; every announcement the navigation hands to its speech output (Speech
    Announcements) is printed as it comes; after the first one the current announcement is
    asked for again (Guidance RetriggerAcousticOutput) and announced once more, or with stop
    guidance is stopped while it is spoken; listening ends when guidance has ended and `quiet`
    seconds passed without an announcement (the repeat asked for is waited for as long as any
    answer)."""
    await client.register(COMPONENT, SPEECH + ".Announcements", True)
    await client.signal(SPEECH + ".Announcements")
    await client.register(COMPONENT, ROUTING + ".RouteCalculationStatus", False)
    await guide_tour(client, via, destination, own)
    names = (SPEECH + ".Announcements", GUIDANCE + ".GuidanceActive")
    repeated = False
    # The repeat is announced when, after the request, one text comes twice in a row, or with
    # one other between: a drive never says one text twice so close; it may have said another
    # before the request came, and a traffic camera's warning may come between the two.
    heard, repeat_heard = [], False
    guiding = True
    deadline = follow_deadline(client)
    while True:
        # A guided drive's roads take minutes between two announcements (a drive's wait); once
        # it has ended, the repeat asked for during it still comes.
        awaiting = repeated and not stop and not repeat_heard
        try:
            message = await take_followed(
                client, deadline if guiding else None,
                lambda m: m.get("type") == "signal" and m.get("signal") in names,
                "announcement or the end of guidance",
                wait=3600.0 if guiding else client.timeout if awaiting else quiet)
        except asyncio.TimeoutError:
            if guiding:
                raise Failure("guidance went quiet before its end")
            break
        if message is None:
            if not await stop_followed(client):
                # The drive goes on: what it says from now on is no longer listened to.
                break
            deadline = None
            continue
        args = message.get("args", {})
        if message["signal"] == GUIDANCE + ".GuidanceActive":
            if guiding and not guidance_went_on(client, args):
                guiding = False
                print("guidance active: false", flush=True)
            continue
        if not args.get("contexts") or args.get("announcementType") != \
                "NAVI_ANNOUNCEMENT_TYPE_PURE_TEXT":
            continue
        text = " | ".join(args["contexts"])
        print("announcement: %s" % text, flush=True)
        if repeated and not repeat_heard and text in heard[-2:]:
            repeat_heard = True
            print("repeat announced", flush=True)
        heard.append(text)
        if not repeated and guiding:
            repeated = True
            if stop:
                await client.request(COMPONENT, GUIDANCE + ".StopGuidance")
                print("guidance stopped", flush=True)
                continue
            await asyncio.sleep(max(0.0, client.connected + REPEAT_SPACING - time.monotonic()))
            await client.request(COMPONENT, GUIDANCE + ".RetriggerAcousticOutput")
            print("repeat requested", flush=True)
            heard = heard[-1:]
    # What the command shows has to have happened.
    if not heard:
        raise Failure("no announcement was made before guidance ended")
    if repeated and not stop and not repeat_heard:
        raise Failure("the repeat (RetriggerAcousticOutput) was not announced: %s came once"
                      % heard[0])


def add_speak(sub):
    speech = sub.add_parser("speak", help="the announcements' parts as guidance speaks them")
    speech.add_argument("--count", type=int, default=3)
    speech.set_defaults(run=lambda client, options: speak(client, options.count))


def add_speak_address(sub):
    spoken = sub.add_parser("speak-address", help="a spoken address matched level by level")
    spoken.add_argument("--state", default="東京都")
    spoken.add_argument("--city", default="千代田区")
    spoken.add_argument("--district")
    spoken.add_argument("--street", default="丸の内")
    spoken.add_argument("--house", default="1")
    spoken.add_argument("--set-location", action="store_true",
                        help="make the matched address the current location")
    spoken.set_defaults(run=lambda client, options: speak_address(
        client, [("STATE", options.state), ("PLACE", options.city),
                 ("CITYDISTRICT", options.district), ("ROAD", options.street),
                 ("HOUSENUMBER", options.house)], options.set_location))


def add_speech(sub):
    voice = sub.add_parser("speech", help="voice guidance heard, with one announcement repeated")
    voice.add_argument("--stop", action="store_true",
                       help="stop guidance at the first announcement instead of repeating it")
    add_tour(voice, NEAR_TO, NEAR_VIA)
    voice.add_argument("--quiet", type=float, default=3.0,
                       help="seconds without an announcement after guidance ended")
    voice.set_defaults(run=lambda client, options: voice_guidance(
        client, *tour_of(options)[:2], options.quiet, options.stop, own=tour_of(options)[2]))
