#!/usr/bin/python3
"""The README's table of the example client, row by row, against one host started as the main
command starts it (scripts/run-main.sh: the shipped configuration, no further options, a
persistency folder of its own; only the JSON port is a free one here). Every command of the
table runs as written, in the table's order, its placeholders filled in (PLACEHOLDERS), with
the client's --follow to keep the drives short; each must succeed, or fail saying what the host
needs ("<command> needs ...") where its row names that option.

    host_readme_rows.py <qz_host> <qz_vorel.ini> <hmi_client.py> <README.md>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)

# What the table's placeholders stand for here.
PLACEHOLDERS = [
    ("Interface.Operation '{args}'", "com.quellor.navigation.Lifecycle.GetVersion '{}'"),
    ("Interface.Signal [--count N]", "com.quellor.navigation.Lifecycle.StateOfOperation --count 1"),
    ("--via LAT LON", "--via 48.15 11.6"),
    ("LAT LON", "48.2 11.65"),
    ("[--lanes]", "--lanes"),
    ("SECONDS [--demo]", "10 --demo"),
    ("TEXT", "Berlin"),
    ("address ...", "address"),
    ("--login TOKEN", "--login example-token"),
]
# Seconds a command follows a guided drive (--follow).
FOLLOW = 30
# A command's refusal: what the host needs, with the option or variable that gives it.
NEEDS = re.compile(r"^(\S+) needs (.*)$", re.M)
OPTION = re.compile(r"(--[A-Za-z_]+\.[A-Za-z_]+=\S+|QZ_[A-Z_]+=|guide)")


def table_rows(readme):
    """(command, row) for each command of the client's table, in order."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    table = text.split("## The example HMI client", 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in table.splitlines():
        cells = line.split("|")
        if len(cells) < 4 or cells[1].strip() in ("area", "---"):
            continue
        for command in re.findall(r"`([^`]+)`", cells[2]):
            for placeholder, value in PLACEHOLDERS:
                command = command.replace(placeholder, value)
            rows.append((command, line))
    return rows


def main():
    host, config, client, readme = sys.argv[1:5]
    rows = table_rows(readme)
    if len(rows) < 40:
        raise SystemExit("the table has only %d commands" % len(rows))
    failures = []
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p],
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            for command, row in rows:
                # The drives are followed for a while, not to their ends (minutes each at the
                # shipped demo speed): CI time.
                began = time.monotonic()
                run = subprocess.run([sys.executable, client, "--port", str(port),
                                      "--follow", str(FOLLOW)] + shlex.split(command),
                                     capture_output=True, text=True, timeout=700)
                took = time.monotonic() - began
                if run.returncode == 0:
                    print("ok (%.0f s): %s" % (took, command), flush=True)
                    continue
                needs = NEEDS.findall(run.stderr)
                option = OPTION.search(needs[0][1]) if needs else None
                if option and option.group(1) in row:
                    print("needs %s (%.0f s): %s" % (option.group(1), took, command), flush=True)
                    continue
                failures.append("%s (%d): %s%s" % (command, run.returncode, run.stdout[-1500:],
                                                   run.stderr[-1500:]))
                sys.stderr.write("FAILED: %s\n%s%s\n" % (command, run.stdout, run.stderr))
        except BaseException:
            hosting.kill_host(process, log)
            raise
        hosting.stop_host(process, log)
    if failures:
        raise SystemExit("%d of %d rows failed:\n%s" % (len(failures), len(rows),
                                                        "\n".join(failures)))
    print("every row of the table ran: %d commands" % len(rows))


if __name__ == "__main__":
    main()
