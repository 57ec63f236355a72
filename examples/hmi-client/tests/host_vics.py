#!/usr/bin/python3
"""VICS through the host with the stand-in tuner and engine: the example client chooses a manual
FM information area over JSON; the BL sends the area's stations from the frequency table the
test makes to the host's tuner, whose DARC data reach the engine; the HMI then sees the
reception status, the available pages, the FM top page and a required-time page. The host is
told to publish the VICS controller's traffic interfaces first ([main] traffic_source = vics);
as shipped the online traffic controller's come first.

    host_vics.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sqlite3
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

# HMI clients reach the VICS controller's Traffic and TrafficInfoExtension.
VICS_SERVES = "--main.traffic_source=vics"


def frequency_table(path):
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE vics_frequencies (iso_subcountry_code TEXT, pref_jpn TEXT,"
                   " pref_eng TEXT, freq INTEGER, reg_code INTEGER)")
        db.executemany("INSERT INTO vics_frequencies VALUES (?, ?, ?, ?, ?)",
                       [("JP-13", "東京都", "Tokyo", 825, 13), ("JP-13", "東京都", "Tokyo", 800, 13),
                        ("JP-14", "神奈川県", "Kanagawa", 818, 14)])


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        table = os.path.join(state, "vics_frequencies.db")
        frequency_table(table)
        shown = session(host, config, client, state, [["vics", "--area", "13", "--pages"]],
                        ["--IVI.vics_frequency_table=" + table, VICS_SERVES])[-1]
        for line in ("VICS source: FM, connected",
                     "VICS FM area: 13 (manual)",
                     "reception: VICS OK since ",
                     "available pages: FM_TEXT 1/1, FM_TEXT 1/2",
                     "history: FM_TEXT 1/1, FM_TEXT 1/2, FM_REQUIRED_TIME 65535/1",
                     "page FM_TEXT 1/1: ",
                     "audio \"首都高速は霞が関から箱崎まで4キロの渋滞です\", keys 1 2",
                     "required time: 霞が関 - 箱崎 - 浦安, 25分 (page 1 of 2)"):
            if line not in shown:
                raise SystemExit("the client's output lacks %r" % line)
    print("the chosen area's stations reached the tuner and its pages reached the HMI")


if __name__ == "__main__":
    main()
