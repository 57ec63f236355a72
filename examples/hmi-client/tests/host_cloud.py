#!/usr/bin/python3
"""The navigation cloud through the host: with a bearer token and a profile service configured
([NaviCloud]), the example client hands the BL the user's login token and the vehicle's token
over JSON, asks for fuel prices (answered at once, without any) and switches the active user
profile; the BL then prepares the cloud's profile request (it sends none, and logs that the
request failed). The host's log holds none of the tokens. Without the cloud's settings the same
switch prepares nothing and the log says why.

    host_cloud.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import DEBUG_LOG, start_host, kill_host, stop_host  # noqa: E402  (exits 77 without python3-websockets)
from host_speech import client_command  # noqa: E402
from host_safety import wait_for_log  # noqa: E402

# Three base64url segments of 36, 106 and 43 characters, as the service issues them.
BEARER = "b" * 36 + "." + "e" * 106 + "." + "r" * 43
LOGIN = "login-secret-4711"
VEHICLE = "vehicle-secret-0815"
VIN = "VIN-SECRET-JT123"
PROFILE_REQUEST = "NaviCloudNetworkManager:: Request failed"
NO_TOKEN = "no valid bearer token in [NaviCloud] bearer_token"
NO_SERVICE = "[NaviCloud] profile_service_url is not an https address"


def run(host, config, client, state, configs, expected_log):
    """One run of the host with the further configuration files (read first: the deploy script
    is found beside the last)."""
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
    with tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda port: [host] + ["--config+=" + c for c in configs + [config]] +
            [DEBUG_LOG, "--interface.json_port=%d" % port], log, environment)
        try:
            subprocess.run(client_command(client, port, ["startup"]), timeout=60, check=True,
                           capture_output=True)
            shown = subprocess.run(
                client_command(client, port, ["cloud", "--login", LOGIN, "--vehicle-token",
                                              VEHICLE, "--vin", VIN, "--profile",
                                              "USER_PROFILE__2"]),
                timeout=90, capture_output=True, text=True)
            sys.stdout.write(shown.stdout)
            if shown.returncode != 0:
                sys.stderr.write(shown.stderr)
                raise SystemExit("the cloud command failed (%d)" % shown.returncode)
            for line in ("login token handed over", "vehicle token handed over",
                         "fuel prices at 35.68,139.76: ''", "RequestFuelPrices answered",
                         "RequestUserprofileFromCloud answered", "user profile: USER_PROFILE__2"):
                if line not in shown.stdout:
                    raise SystemExit("the client's output lacks %r" % line)
            wait_for_log(log, expected_log, 30)
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
        log.seek(0)
        text = log.read()
    for secret in (BEARER, LOGIN, VEHICLE, VIN):
        if secret in text:
            raise SystemExit("the host logged a secret")
    return text


def main():
    host, config, client = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as state:
        # The token in a configuration file of its own (the host logs its command line).
        secrets = os.path.join(state, "navicloud.ini")
        with open(secrets, "w") as f:
            f.write("[NaviCloud]\nbearer_token = %s\n"
                    "profile_service_url = https://cloud.example.invalid\n" % BEARER)
        text = run(host, config, client, state, [secrets], PROFILE_REQUEST)
        if text.count(PROFILE_REQUEST) != 1:
            raise SystemExit("the profile was asked for %d times" % text.count(PROFILE_REQUEST))
        if NO_TOKEN in text:
            raise SystemExit("the configured bearer token was not taken")
    with tempfile.TemporaryDirectory() as state:
        run(host, config, client, state, [], NO_SERVICE)
    print("the cloud's tokens reached the BL over JSON and a new user profile prepared the "
          "profile request")


if __name__ == "__main__":
    main()
