#!/usr/bin/python3
"""The example client's commands as a newcomer types them: each twice in a row, on a host just
started, the first of them before anything has brought the BL up. A row either works (its
output holds what it shows) or ends at once naming what it needs ("COMMAND needs ..."), with no
other failure and no traceback. One host is started as the main command starts it; a second one
with the stand-ins' request files, the engine's warnings and an update medium that the client
writes itself (update --make-medium), for the rows that need them.

    host_rows_twice.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import kill_host, start_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)

# (command, what its output holds each time): on the host as shipped, in this order.
SHIPPED = [
    # The first command on the fresh host: the client brings the BL up itself.
    (["route", "48.2", "11.65"], ["RouteCalculationStatus: COMPLETED"]),
    (["map"], ["MapScreenModeChange: DOUBLE"]),
    (["address"], ["current location: Illinois, Springfield, Main Street, 12"]),
    (["addressbook"], [re.compile(r"^address book \([1-9]\d*\):$", re.M)]),
    (["routes"], ["stored routes (1):"]),
    (["safety"], ["speed-limit warning: the BL speaks it"]),
    # The cameras need no option: the engine warning features are not theirs.
    (["safety", "--cameras", "1"], ["traffic camera passed"]),
    (["call", "Interface.Operation", "{args}"], ["failed: the arguments '{args}' are not JSON"]),
    # Arguments the BL refuses: the operation's as its interface description gives them.
    (["call", "Position.SetPositionByCoordinates", '{"latitude": 1}'],
     ["failed: com.quellor.navigation.Position.SetPositionByCoordinates answered",
      "SetPositionByCoordinates takes geoCoordinate: {latitude: double, longitude: double}; "
      "heading: double"]),
    (["engineering"], ["selected entry 6", "  6 Test rectangular GeoFence (KEEP OUT)"]),
    (["engineering", "--dsss-command", "SafeDrivingEvent 16"],
     ["engineering needs the host option --engineering.enabled=true"]),
    (["framework-side"], ["framework-side needs the host option "
                          "--interface.json_framework_side=true"]),
    (["traffic"], ["traffic needs the host option --main.traffic_source=vics"]),
    (["speak"], ["speak needs an announcement: a guided drive beside it"]),
    # What the host's command line and environment tell, said at once: nothing waited for.
    (["detour"], ["detour needs the host option --IVI_REG_ENABLE.traffic=true"]),
    (["map-touch"], ["map-touch needs the host started with QZ_TOUCH_REQUESTS=FILE"]),
    (["middleware", "--language", "LANGUAGE_RU"],
     ["middleware needs the host started with QZ_MIDDLEWARE_REQUESTS=FILE"]),
    # The search history alone.
    (["search", "--history", "Ber"], ["history 'Ber': "]),
    (["update"], ["update needs a medium the host announces", "--make-medium FOLDER"]),
]

# The same on a host with what these rows need.
EQUIPPED = [
    (["carplay"], ["StopNavi: carplay demo on: true", "StartNavi: the navigation runs again"]),
    (["off-route"], ["off route: true"]),
    (["map-touch"], ["tapped: SINGLE_TAP", "panned: west"]),
    (["safety", "--wrong-way"], ["wrong-way warning cancelled"]),
    (["detour"], ["detour on route"]),
    (["middleware", "--language", "LANGUAGE_RU"], ["system language: LANGUAGE_RU"]),
    (["update"], ["update finished"]),
    # Right after the update: the BL came up in NAVDATAUPDATE_FINISHED.
    (["carmaker-update"], ["restarted"]),
]


def holds(text, wanted):
    return wanted.search(text) if hasattr(wanted, "search") else wanted in text


def run_rows(host, config, client, rows, extra, environment, log):
    """Each row twice on a host started fresh; the failures."""
    failures = []
    process, port = start_host(
        lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p] + extra,
        log, environment)
    try:
        for command, wanted in rows:
            texts = [w for w in wanted if isinstance(w, str)]
            # A row that names what it needs fails with that alone; one that fails says why.
            needs = any(" needs " in w for w in texts)
            refused = needs or any(w.startswith("failed:") for w in texts)
            # Said at once: a row that can tell what it needs waits for nothing first (with
            # this time for each answer, a wait outlasts the run).
            waits = ["--timeout", "600"] if needs else []
            for run in (1, 2):
                try:
                    done = subprocess.run([sys.executable, client, "--port", str(port)] + waits +
                                          command, capture_output=True, text=True, timeout=240,
                                          env=environment)
                except subprocess.TimeoutExpired:
                    failures.append("%s (run %d) did not end" % (" ".join(command), run))
                    continue
                text = done.stdout + done.stderr
                missing = [w if isinstance(w, str) else w.pattern for w in wanted
                           if not holds(text, w)]
                wrong = "Traceback" in text or (needs and ("failed:" in text or
                                                           "waiting" in text)) or \
                    (done.returncode != 0) != refused
                print("%s (run %d): %d" % (" ".join(command), run, done.returncode), flush=True)
                if missing or wrong:
                    failures.append("%s (run %d, exit %d) lacks %r:\n%s" % (
                        " ".join(command), run, done.returncode, missing, text[-3000:]))
    except BaseException:
        kill_host(process, log)
        raise
    stop_host(process, log)
    return failures


def main():
    host, config, client = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        failures += run_rows(host, config, client, SHIPPED, [],
                             dict(os.environ, QZ_PERSISTENCY_DIR=state), log)
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        files = {name: os.path.join(state, name.lower() + ".txt")
                 for name in ("QZ_POS_REQUESTS", "QZ_MIDDLEWARE_REQUESTS", "QZ_TOUCH_REQUESTS")}
        for path in files.values():
            open(path, "w").close()
        made = subprocess.run([sys.executable, client, "update", "--make-medium",
                               os.path.join(state, "update")],
                              capture_output=True, text=True, timeout=60, check=True).stdout
        # host: QZ_HOST_MEDIA=MEDIUM scripts/run-main.sh OPTIONS
        line = re.search(r"^host: QZ_HOST_MEDIA=(\S+) scripts/run-main.sh (.*)$", made, re.M)
        if not line:
            raise SystemExit("update --make-medium printed no host command line: %r" % made)
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_HOST_MEDIA=line.group(1),
                           **files)
        failures += run_rows(host, config, client, EQUIPPED,
                             line.group(2).split() + ["--IVI_REG_ENABLE.warning=true",
                                                      "--IVI_REG_ENABLE.traffic=true"],
                             environment, log)
    if failures:
        raise SystemExit("%d rows failed:\n%s" % (len(failures), "\n\n".join(failures)))
    print("every row worked twice in a row, or named what it needs, on a host just started")


if __name__ == "__main__":
    main()
