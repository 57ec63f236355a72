#!/usr/bin/python3
"""Icons, places, POI categories and a geo fence in the main map view through the host with the
stand-in engine: with a favourite and a home entry in the destination storage, the example client
shows the main view (the address book's icons appear on it), shows three places with numbered
icons, makes it night (the icons are drawn again in the night's types, each once, by the time a
zoom step is answered), switches the hospitals' POI category on and off and shows a circular
geo fence, which goes once the view follows the vehicle again. The stand-in's map journal
(QZ_MAP_JOURNAL) shows what view 0 drew.

    host_map_icons.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import FAVOURITE, HOME, seed, session  # noqa: E402  (exits 77 without python3-websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "map-journal.txt")
        os.environ["QZ_MAP_JOURNAL"] = journal
        seed(os.path.join(state, "deststorage.db"),
             [(FAVOURITE, "Bakery", 48.12), (FAVOURITE, "Cinema", 48.125), (HOME, "Home", 48.13)])
        shown = session(host, config, client, state,
                        [["addressbook"], ["map-icons", "--address-book", "2"]],
                        ["--IVI.map_style_main_day=day.style",
                         "--IVI.map_style_main_night=night.style"])[-1]
        for line in ("standard POI categories: 6", "places shown: 3, highlighted: 2",
                     "address book entries shown: 2", "light mode: NIGHT",
                     "zoomed in a step at night",
                     "POI categories on the map: ZANTREL_DEALER, RESTAURANT, PARKING_LOT, "
                     "PETROL_STATION, HOSPITAL",
                     "POI categories on the map: ZANTREL_DEALER, RESTAURANT, PARKING_LOT, "
                     "PETROL_STATION",
                     "geo fence shown: 1000 m around 48.14 11.57", "following the vehicle again"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
        with open(journal) as f:
            lines = [line.split() for line in f.read().splitlines()]
    main_view = [line[2:] for line in lines if line[:2] == ["view", "0"]]

    # The favourites (group 5) and the home entry (group 10, type 2) as icons of their own.
    groups = sorted(entry[3] for entry in main_view if entry[0] == "CreateIcons")
    if groups != ["10", "5", "5"]:
        raise SystemExit("the address book's icons are not on the main view: %r" % main_view)

    # Numbered icons: "3", "1" and the highlighted "2" of the places, "1" and the highlighted
    # "0" of the address book, by day; the same again at night, after the day's were removed;
    # no icon is left twice.
    numbered = [entry for entry in main_view if entry[0] == "CreateIconsWithText"]
    drawn = [(entry[3], entry[7]) for entry in numbered]
    day = [("3", "61"), ("1", "61"), ("2", "71"), ("1", "61"), ("0", "71")]
    night = [(label, str(int(kind) + 1)) for label, kind in day]
    if drawn != day + night:
        raise SystemExit("the numbered icons were not drawn by day and again at night: %r"
                         % numbered)
    day_ids = {entry[1] for entry in numbered[:5]}
    removed = set()
    for entry in main_view[main_view.index(numbered[4]):main_view.index(numbered[-1])]:
        if entry[0] == "DestroyElements":
            removed.update(entry[1:])
    if not day_ids <= removed:
        raise SystemExit("the day's icons were not removed before the night's: %r" % main_view)

    # The POI view list with the hospitals' category (1049 of the table in use), then without.
    poi = [entry for entry in main_view if entry[0] == "SetPoiViewList"]
    if len(poi) < 2 or "1049:1" not in poi[-2] or "1049:1" in poi[-1]:
        raise SystemExit("the hospitals were not switched on and off: %r" % poi)

    # The fence as one circle, removed once the view follows the vehicle.
    circles = [entry for entry in main_view if entry[0] == "CreateCircle"]
    if len(circles) != 1 or circles[0][4:] != ["48.14,11.57", "1000"]:
        raise SystemExit("the geo fence was not drawn as one circle: %r" % circles)
    after = main_view[main_view.index(circles[0]):]
    if not any(entry[0] == "DestroyElements" and circles[0][1] in entry[1:] for entry in after):
        raise SystemExit("the geo fence stayed on the map: %r" % after)
    print("the main view showed the address book's icons, numbered places by day and at night, "
          "the hospitals and a geo fence until it followed the vehicle")


if __name__ == "__main__":
    main()
