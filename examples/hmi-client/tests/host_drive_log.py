#!/usr/bin/python3
"""The shipped log of a normal run: the host started as shipped (its configuration and log
levels), the client's start-up road, a guided drive to its destination at the shipped demo
speed (`guide`: some twenty kilometres near Ulm, two minutes or so, with its announcements),
and a stop with SIGTERM. The log holds no ERROR line but those of ALLOWED_ERRORS, and the WARN
lines that remain are counted by text (printed, for the record).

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

# ERROR lines a normal run may log, each with why: lines the design gives at ERROR for what this
# machine does not have, the framework side (no framework peer, [interface] json_framework_side
# off), and the traffic binding's line at every start.
ALLOWED_ERRORS = [re.compile(pattern) for pattern in (
    # Nothing publishes the framework interfaces without the framework side: every desire of
    # their providers (and the main manager's of Adas) is reported missing.
    r"^Desired '[^']+' PROXY 'N2qz5iface3mgr3com7quellor9framework\d+\w+E' not available$",
    # The guidance and map controllers without the framework's Adas.
    r"^m_FrameworkAdas connection not possible !$",
    # Traffic and TrafficInfoExtension are published by both traffic controllers' proxies.
    r"^Desired '[^']+' PROXY 'N2qz5iface3mgr3com7quellor10navigation(7Traffic|20TrafficInfoExtension)E' "
    r"ambiguous '[^']+'$",
)]
LEVEL = re.compile(r"^\S*::(ERROR|WARN|FATAL) (.*)$")


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p],
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            for command in (["startup"], ["guide"]):
                run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                     capture_output=True, text=True, timeout=600)
                if run.returncode != 0:
                    raise SystemExit("%s failed: %s%s" % (command[0], run.stdout, run.stderr))
            if "guidance active: false" not in run.stdout:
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
        elif not any(allowed.match(message.strip('"')) for allowed in ALLOWED_ERRORS):
            errors.append(line)
    print("WARN lines: %d" % sum(warnings.values()))
    for warning, count in warnings.most_common():
        print("%6d %s" % (count, warning))
    if errors:
        raise SystemExit("%d ERROR lines:\n%s" % (len(errors), "\n".join(errors)))
    print("no ERROR line in a start, a guided drive and a stop")


if __name__ == "__main__":
    main()
