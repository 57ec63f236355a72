#!/usr/bin/python3
"""The shipped log of a normal run: the host started as shipped (its configuration and log
levels), the client's start-up road, a guided drive to its destination at the shipped demo
speed (`guide`: some twenty kilometres near Ulm, two minutes or so, with its announcements)
with the commands that follow a drive beside it in other terminals: its maneuver list (`drive`)
and its route list (`route-list`) followed for a while, each following the drive that runs and
leaving it running, and its announcements (`speak`) to the drive's end, which ends the command;
then a drive along the motorway stopped before its highway list fills, which the command says
(it fills once the car is on the motorway, half a minute into the drive); and a stop with
SIGTERM. Before that, a drive replaced: a second `guide` to a place of its own says that it
replaced the drive that ran, and the first one that its drive was replaced. The log holds no
ERROR line, no warning of a list window beyond its list, and at most WARN_BOUND WARN lines
(counted by text and printed, for the record).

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
# A list window asked beyond the list, which a client following a list as shown never asks,
# but for a race it cannot avoid: the car passing an entry between the list the client saw and
# the BL taking its request (the window then ends one entry beyond the list, or starts at its
# end, until the client's next request). A few such lines are that race; more, or a window
# further out, are the client's mistake.
WINDOW = re.compile(r"(start|end)Index too large")
RACED = re.compile(r"(?:endIndex too large: \((\d+)\) > |startIndex too large: \((\d+)\) >= )\((\d+)\)")
RACES_BOUND = 3


# What the client says of a drive that runs when it starts, and of one replaced.
FOLLOWING = "guidance is active already: following the drive that runs"
REPLACING = "guidance was active already: this command's route replaced the drive that ran"
REPLACED = "another client started guidance on a route of its own (StartGuidance)"
DRIVE_ENDED = "the guided drive beside it ended after"


def command_line(client, port, command):
    return [sys.executable, client, "--port", str(port)] + command


def run(client, port, command):
    return subprocess.run(command_line(client, port, command), capture_output=True, text=True,
                          timeout=600)


def beside(client, port, first, others):
    """The first command's run and those of the others, started beside it once its guidance is
    active."""
    leading = subprocess.Popen(command_line(client, port, first), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    shown = []
    for line in leading.stdout:
        shown.append(line)
        if line.startswith("guidance active: true"):
            break
    followers = [subprocess.Popen(command_line(client, port, c), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True) for c in others]
    done = []
    for process in followers + [leading]:
        try:
            stdout, stderr = process.communicate(timeout=600)
        except subprocess.TimeoutExpired:
            for other in followers + [leading]:
                other.kill()
            raise
        done.append(subprocess.CompletedProcess(process.args, process.returncode,
                                                stdout, stderr))
    done[-1].stdout = "".join(shown) + done[-1].stdout
    return done[-1], done[:-1]


def check(done, texts, failed=None):
    """The run succeeded (or failed saying failed) with each text in its output, in order."""
    output = done.stdout + done.stderr
    at = 0
    for text in texts:
        at = output.find(text, at)
        if at < 0:
            break
    if at < 0 or (done.returncode != 0) != (failed is not None) or \
            (failed is not None and failed not in output):
        raise SystemExit("%s (exit %d) lacks %r:\n%s" % (" ".join(done.args[4:]), done.returncode,
                                                        texts + [failed], output[-3000:]))


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p],
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            check(run(client, port, ["startup"]), ["ok"])
            # A drive replaced by another client's: each says so.
            replaced, (replacing,) = beside(client, port, ["guide"],
                                            [["guide", "--to", "48.40", "9.90", "--follow", "20"]])
            check(replacing, [REPLACING, "guidance active: false", "ok"])
            check(replaced, [], "failed: " + REPLACED)
            # The guided drive to its end, the commands that follow a drive beside it.
            drive, (maneuvers, routes, speech) = beside(
                client, port, ["guide"], [["drive", "--follow", "40"],
                                          ["route-list", "--follow", "30"],
                                          ["speak", "--count", "1000"]])
            check(drive, ["destination reached", "guidance active: false", "ok"])
            for followed in (maneuvers, routes):
                check(followed, [FOLLOWING, "the drive goes on", "ok"])
            check(speech, ["announcement text", DRIVE_ENDED, "ok"])
            # A drive stopped before the car is on the motorway: no highway list yet, and when
            # it would have come.
            check(run(client, port, ["--follow", "20", "highway-list"]),
                  ["highway list: the car not on the motorway yet (the list holds the facilities "
                   "ahead once the car is on the motorway", "highway list stopped", "ok"])
        except BaseException:
            hosting.kill_host(process, log)
            raise
        hosting.stop_host(process, log)
        text = hosting.read_log(log)
    errors, warnings, raced = [], collections.Counter(), []
    for line in text.splitlines():
        found = LEVEL.match(line)
        if not found:
            continue
        level, message = found.groups()
        context = line.split("::" + level, 1)[0]
        window = RACED.search(message) if level == "WARN" else None
        if window and len(raced) < RACES_BOUND:
            end, start, total = window.groups()
            if (end is not None and int(end) == int(total) + 1) or \
                    (start is not None and int(start) == int(total)):
                raced.append(message)
                continue
        if level == "WARN":
            # Counted by context and text, the numbers left out.
            warnings[context + " " + re.sub(r"\d+", "N", message)] += 1
        else:
            errors.append(line)
    if raced:
        print("list windows one entry beyond their lists as the car passed an entry: %s" % raced)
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
