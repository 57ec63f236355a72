"""FreeTextSearch: a free-text search session, its pages, details and history.

    hmi_client.py --port 22529 search ["Main Street"] [--page-size 3] [--pages 2]
                                            a free-text search session: the results page by
                                            page (index, name, distance, description), then the
                                            details of the first result, then leaves the input
                  [--route] [--history MATCH] [--clear-history]
                                            --route makes the first result of the last page the
                                            current location and calculates a route to it;
                                            --history lists the searched texts containing MATCH
                                            (most often searched first; alone without a text),
                                            --clear-history
                                            empties the history
"""

from .session import COMPONENT, Needs
from .interfaces import LOCATION_INPUT, SEARCH
from .address import route_to, set_current_location


def result_page(message):
    return message.get("args", {}).get("locationInfos", {})


async def search_page(client, start, count):
    """Asks for a window of the results; the page that answers it (one with results, or the
    empty one of a search that found nothing)."""
    await client.request(COMPONENT, SEARCH + ".RequestFreeTextSearchResults",
                         {"startIndex": start, "numElements": count, "filterType": "COMBINED"})
    return result_page(await client.signal(
        SEARCH + ".FreeTextSearchResultInfos",
        lambda m: result_page(m).get("locationInfos")
        or not result_page(m).get("areResultsOutstanding", False)))


async def search(client, text, page_size, pages, route=False, history=None, clear_history=False):
    if text is None and history is None and not clear_history:
        raise Needs("a search text, --history MATCH or --clear-history")
    if text is not None:
        await search_session(client, text, page_size, pages, route)
    if history is not None:
        _, reply = await client.request(COMPONENT, SEARCH + ".CustomSearchHistory",
                                        {"matchText": history})
        print("history '%s': %s" % (history, " | ".join(reply.get("args", {})
                                                        .get("historyInfos", []))), flush=True)
    if clear_history:
        await client.request(COMPONENT, SEARCH + ".ClearFreeTextSearchHistory")
        print("history cleared", flush=True)


async def search_session(client, text, page_size, pages, route):
    for signal in ("FreeTextSearchResultInfos", "FreeTextSearchResultDetails"):
        await client.register(COMPONENT, SEARCH + "." + signal, False)
    await client.request(COMPONENT, SEARCH + ".StartFreeTextSearchInput", {
        "searchType": "COMBINED",
        "searchScope": {"type": "AROUND_CURRENT_VEHICLE_POSITION", "waypointIndex": 0,
                        "searchRadius": "DEFAULT_AREA"},
        "searchSource": "OFFLINE",
        "context": {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0}})
    await client.request(COMPONENT, SEARCH + ".SetFreeTextSearchString", {"searchString": text})
    first = None
    shown = 0
    for number in range(pages):
        page = await search_page(client, number * page_size, page_size)
        elements = page.get("locationInfos", [])
        print("page %d: %d of %d results" % (number + 1, len(elements),
                                             page.get("countOfAllLocations", 0)), flush=True)
        for element in elements:
            print("  [%d] %s, %s (%s)" % (element["index"], element["elementName"],
                                          element.get("distance", ""),
                                          element.get("description", "")), flush=True)
        shown += len(elements)
        if first is None and elements:
            first = elements[0]
        if shown >= page.get("countOfAllLocations", 0):
            break
    if first is None:
        print("no results", flush=True)
    else:
        # The details of a result of the page shown last: its element as the page gave it.
        await client.request(COMPONENT, SEARCH + ".RequestFreeTextSearchResultDetails",
                             {"locationInfo": elements[0]})
        details = await client.signal(SEARCH + ".FreeTextSearchResultDetails")
        lines = details.get("args", {}).get("locationDetailInfos", {}).get("locationDetails", [])
        print("details of [%d] %s:" % (elements[0]["index"], elements[0]["elementName"]),
              flush=True)
        for line in lines:
            print("  %s: %s" % (line.get("typeName") or line.get("type"), line.get("content")),
                  flush=True)
        if route:
            # The chosen result becomes the current location at once, before its details.
            for signal in ("CurrentLocationString", "LocationDetails"):
                await client.register(COMPONENT, LOCATION_INPUT + "." + signal, False)
            where = await set_current_location(client, COMPONENT,
                                               SEARCH + ".SetLocationWithFreeTextSearchResult",
                                               {"locationInfo": elements[0]})
            await route_to(client, where)
    await client.request(COMPONENT, SEARCH + ".LeaveFreeTextSearchInput")
    print("left the search input", flush=True)


def add_search(sub):
    finder = sub.add_parser("search", help="free-text search TEXT: results, details, history")
    # The history alone (`search --history Ber`) is asked for without a search before it.
    finder.add_argument("text", nargs="?", help="the search text (optional with --history or "
                        "--clear-history)")
    finder.add_argument("--page-size", type=int, default=3)
    finder.add_argument("--pages", type=int, default=2, help="pages to show at most")
    finder.add_argument("--route", action="store_true",
                        help="choose the first result of the last page and calculate a route to it")
    finder.add_argument("--history", metavar="MATCH",
                        help="then list the search history's texts containing MATCH")
    finder.add_argument("--clear-history", action="store_true", help="then clear the history")
    finder.set_defaults(run=lambda client, options: search(
        client, options.text, options.page_size, options.pages, options.route, options.history,
        options.clear_history))
