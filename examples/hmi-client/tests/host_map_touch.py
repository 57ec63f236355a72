#!/usr/bin/python3
"""Touches of the main map window through the host with the stand-in engine: once the example
client has let the main view follow the finger and report taps, the stand-in window manager
reports a short tap and then a drag to the right (from the file QZ_TOUCH_REQUESTS names). The
client sees the tap over JSON at its screen point, and the map's centre moved west.

    host_map_touch.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command, wait_for_line  # noqa: E402

# Fractions of the 800 x 480 window; each line waits its milliseconds after the previous one.
TAP = ["main begin 0 0.5,0.25", "main end 120"]
DRAG = ["main begin 700 0.5,0.5", "main update 100 0.55,0.5", "main update 100 0.6,0.5",
        "main update 100 0.7,0.5", "main end 100"]


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        touches = os.path.join(state, "touches.txt")
        open(touches, "w").close()
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state, QZ_TOUCH_REQUESTS=touches)
        with tempfile.TemporaryFile(mode="w+") as log:
            process, port = start_host(
                lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port],
                log, environment)
            try:
                subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True)
                watcher = subprocess.Popen(client_command(client, port, ["map-touch"]),
                                           stdout=subprocess.PIPE, text=True)
                try:
                    wait_for_line(watcher, "touch ready", 60)
                    with open(touches, "a") as f:
                        f.write("\n".join(TAP + DRAG) + "\n")
                    lines = wait_for_line(watcher, "ok", 60)
                    if watcher.wait(timeout=30) != 0:
                        raise SystemExit("the map-touch command failed")
                finally:
                    if watcher.poll() is None:
                        watcher.kill()
            except BaseException:
                kill_host(process, log)
                raise
            stop_host(process, log)
    if "tapped: SINGLE_TAP at 400,120" not in lines:
        raise SystemExit("the tap was not reported at its point: %r" % lines)
    if not any(line.startswith("panned: west by ") for line in lines):
        raise SystemExit("the drag did not move the map west: %r" % lines)
    print("the HMI saw the window's tap at its point, and the drag panned the map")


if __name__ == "__main__":
    main()
