#!/usr/bin/python3
"""What a first use meets, each failure naming its cause at once and without a traceback: the
client with no host on its port, a Python without websockets, the host stopping under a running
command; and the host's line that it serves, at the shipped log level.

    host_first_use.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)


def refused(what, run, words):
    """The run failed at once with the words and no traceback; else the test fails."""
    text = run.stdout + run.stderr
    if run.returncode != 1 or words not in text or "Traceback" in text:
        raise SystemExit("%s: exit %d, %r" % (what, run.returncode, text))


def main():
    host, config, client = sys.argv[1:4]
    port = hosting.free_port()
    run = subprocess.run([sys.executable, client, "--port", str(port), "route", "48.2", "11.65"],
                         capture_output=True, text=True, timeout=30)
    refused("no host", run, "failed: no BL on 127.0.0.1:%d: start scripts/run-main.sh" % port)

    with tempfile.TemporaryDirectory() as shadow:
        # A websockets that cannot be imported stands for a Python without the package.
        with open(os.path.join(shadow, "websockets.py"), "w") as f:
            f.write("raise ImportError('no websockets here')\n")
        run = subprocess.run([sys.executable, client, "startup"], capture_output=True,
                             text=True, timeout=30, env=dict(os.environ, PYTHONPATH=shadow))
        refused("no websockets", run, "needs the Python package websockets")
        refused("no websockets", run, "apt-get install python3-websockets")

    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p], log,
            dict(os.environ, QZ_PERSISTENCY_DIR=state))
        watch = None
        try:
            served = "JsonWsCommunicationTask::Serving::DEBUG \"serving JSON on 127.0.0.1:%d\"" % port
            # The task starts serving on its own agent: its line may follow "BL started".
            deadline = time.monotonic() + 30
            while served not in hosting.read_log(log) and time.monotonic() < deadline:
                time.sleep(0.05)
            if served not in hosting.read_log(log):
                raise SystemExit("the host did not say where it serves: %r"
                                 % hosting.read_log(log)[-3000:])
            # A watch that runs until it is stopped, the host stopped under it.
            watch = subprocess.Popen([sys.executable, client, "--port", str(port), "watch",
                                      "Lifecycle.StateOfOperation"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
            deadline = time.monotonic() + 30
            while watch.poll() is None and time.monotonic() < deadline:
                line = watch.stdout.readline()
                if "stateOfOperation" in line:
                    break
            process.send_signal(signal.SIGTERM)
            stdout, stderr = watch.communicate(timeout=60)
            run = subprocess.CompletedProcess(watch.args, watch.returncode, stdout, stderr)
            watch = None
            refused("the host stopped", run, "failed: the host stopped")
            process.wait(timeout=30)
        except BaseException:
            hosting.kill_host(process, log, watch)
            raise
    print("no host, no websockets and a host stopping were named at once; the host said where "
          "it serves")


if __name__ == "__main__":
    main()
