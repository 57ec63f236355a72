#!/usr/bin/python3
"""A free-text search typed in hiragana through the host: the example client walks the start-up
road and searches for a text of a hiragana word and a kanji word joined by a full-width
ampersand; the history then holds the text as searched, the hiragana word in katakana and the
kanji word and the ampersand as typed.

    host_search_kana.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402  (exits 77 without python3-websockets)

TYPED = "すし＆寿司"
SEARCHED = "スシ＆寿司"


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        shown = session(host, config, client, state, [["search", TYPED, "--history", ""]])[-1]
    if "history '': %s\n" % SEARCHED not in shown:
        raise SystemExit("the history does not hold %r as searched: %r" % (SEARCHED, shown))
    print("a hiragana word became katakana up to the full-width ampersand, the kanji word stayed")


if __name__ == "__main__":
    main()
