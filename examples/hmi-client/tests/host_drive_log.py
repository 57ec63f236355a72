#!/usr/bin/python3
"""The shipped log of a normal run: the host started as shipped (its configuration and log
levels), the client's start-up road, a guided drive to its destination at the shipped demo
speed (`guide`: some twenty kilometres near Ulm, two minutes or so, with its announcements),
the maneuver list of another drive followed for 40 s (`drive`), the route list and the highway
list followed for 30 s each, and a stop with SIGTERM. The log holds no ERROR line, no warning of
a list window beyond its list, and at most WARN_BOUND WARN lines (counted by text and printed,
for the record).

    host_drive_log.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import collections
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)

# A first start warns some dozen times, each line once: the connection changes that come before
# the lifecycle can take them, what this machine does not have (the speed socket's port, the
# platform's vehicle identifier, update media), the voice's tone, the stop's own line (settings
# files not written yet are no warning). A line per request, per second or per maneuver of the
# drive would exceed it.
WARN_BOUND = 20
LEVEL = re.compile(r"^\S*::(ERROR|WARN|FATAL) (.*)$")
# A list window asked beyond the list, which a client following a list as shown never asks.
WINDOW = re.compile(r"(start|end)Index too large")


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p],
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            # The guided drive to its end, then the maneuver list, the route list and the
            # highway list of other drives followed for a while.
            for command in (["startup"], ["guide"], ["--follow", "40", "drive"],
                            ["--follow", "30", "route-list"], ["--follow", "30", "highway-list"]):
                run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                     capture_output=True, text=True, timeout=600)
                if run.returncode != 0:
                    raise SystemExit("%s failed: %s%s" % (command[-1], run.stdout, run.stderr))
                if command == ["guide"] and "guidance active: false" not in run.stdout:
                    raise SystemExit("the drive did not end: %s" % run.stdout)
        except BaseException:
            hosting.kill_host(process, log)
            raise
        hosting.stop_host(process, log)
        text = hosting.read_log(log)
    errors, warnings = [], collections.Counter()
    for line in text.splitlines():
        found = LEVEL.match(line)
        if not found:
            continue
        level, message = found.groups()
        context = line.split("::" + level, 1)[0]
        if level == "WARN":
            # Counted by context and text, the numbers left out.
            warnings[context + " " + re.sub(r"\d+", "N", message)] += 1
        else:
            errors.append(line)
    print("WARN lines: %d" % sum(warnings.values()))
    for warning, count in warnings.most_common():
        print("%6d %s" % (count, warning))
    windows = [w for w in warnings if WINDOW.search(w)]
    if windows:
        raise SystemExit("list windows beyond their lists: %s" % windows)
    if errors:
        raise SystemExit("%d ERROR lines:\n%s" % (len(errors), "\n".join(errors)))
    if sum(warnings.values()) > WARN_BOUND:
        raise SystemExit("more than %d WARN lines" % WARN_BOUND)
    print("no ERROR line and at most %d WARN lines in a start, a guided drive and a stop"
          % WARN_BOUND)


if __name__ == "__main__":
    main()
