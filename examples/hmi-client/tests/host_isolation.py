#!/usr/bin/python3
"""Hosts side by side: two hosts share the environment (one QZ_PERSISTENCY_DIR) but are each
given a persistency folder of their own (--main.PersistencyPath). Each host lists only the
address book of its own folder, a store goes into its own folder, and nothing at all is
written into the shared folder.

    host_isolation.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import FAVOURITE, seed, session  # noqa: E402  (exits 77 without websockets)


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as shared, tempfile.TemporaryDirectory() as first, \
            tempfile.TemporaryDirectory() as second:
        seed(os.path.join(first, "deststorage.db"), [(FAVOURITE, "Zoo", 48.1)])
        seed(os.path.join(second, "deststorage.db"), [(FAVOURITE, "Airport", 48.3)])
        before = os.path.getmtime(os.path.join(second, "deststorage.db"))
        one = session(host, config, client, shared, [["addressbook", "--store-home"]],
                      ["--main.PersistencyPath=" + first])[-1]
        two = session(host, config, client, shared, [["addressbook"]],
                      ["--main.PersistencyPath=" + second])[-1]
        if "Zoo" not in one or "Airport" in one:
            raise SystemExit("the first host did not list the address book of its own folder")
        if "Airport" not in two or "Zoo" in two:
            raise SystemExit("the second host did not list the address book of its own folder")
        if "stored as home: Zoo" not in one:
            raise SystemExit("the first host did not store its home entry")
        with open(os.path.join(first, "deststorage.db"), encoding="utf-8") as f:
            if f.read().count("E 2 ") != 1:
                raise SystemExit("the home entry is not in the first host's own storage file")
        if os.path.getmtime(os.path.join(second, "deststorage.db")) != before:
            raise SystemExit("the second host's storage file was written by the first host")
        for folder in (first, second):
            if not any(name.endswith(".persistency.bin") for name in os.listdir(folder)):
                raise SystemExit("no settings were written into %s" % folder)
        left = sorted(os.listdir(shared))
        if left:
            raise SystemExit("files were written into the shared folder: %s" % left)
    print("each host kept its address book, settings and storage below its own folder")


if __name__ == "__main__":
    main()
