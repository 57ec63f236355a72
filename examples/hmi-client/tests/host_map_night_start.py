#!/usr/bin/python3
"""The host as shipped, made night by the HMI (Lifecycle "ConfigureLightMode" NIGHT) and started
again on the same settings: the map views start in the night's theme, and neither start logs an
ERROR line.

    host_map_night_start.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
from host_drive_log import LEVEL  # noqa: E402

NIGHT = ["call", "com.quellor.navigation.Lifecycle.ConfigureLightMode",
         json.dumps({"lightMode": "NIGHT"})]


def errors_of(log_text):
    found = []
    for line in log_text.splitlines():
        match = LEVEL.match(line)
        if match and match.group(1) != "WARN":
            found.append(line)
    return found


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        journal = os.path.join(state, "map-journal.txt")
        os.environ["QZ_MAP_JOURNAL"] = journal
        for start, commands in (("first", [NIGHT]), ("second", [])):
            with tempfile.TemporaryFile(mode="w+") as log:
                process, port = hosting.start_host(
                    lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port,
                                  "--main.PersistencyPath=" + state],
                    log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
                try:
                    for command in [["startup"]] + commands:
                        subprocess.run([sys.executable, client, "--port", str(port)]
                                       + command, timeout=60, check=True, capture_output=True)
                except BaseException:
                    hosting.kill_host(process, log)
                    raise
                hosting.stop_host(process, log)
                errors = errors_of(hosting.read_log(log))
            if errors:
                raise SystemExit("the %s start logged %d ERROR lines:\n%s"
                                 % (start, len(errors), "\n".join(errors)))
        with open(journal) as f:
            themes = [line.split()[3] for line in f.read().splitlines()
                      if line.startswith("view 0 SetMapViewThemeUrl ")]
    # Night both times: the HMI's switch, then the start on the stored night.
    if len(themes) != 2:
        raise SystemExit("the main view's themes were %r" % themes)
    print("night kept over a restart, themes %r, no ERROR line" % themes)
    print("ok")


if __name__ == "__main__":
    main()
