#!/usr/bin/python3
"""Online traffic through the host with the stand-in engine: the host's traffic source is the
online service, a local TLS stand-in of it (tpeg_test_server.py, with a test authority the host
is told to trust) serves a session and one message; the example client switches the traffic
master switch on and sees the message in the on-route list over JSON and the traffic layers on
in the main map view, then off with the switch. A second run against a
service that does not answer shows the lost-connection status.

    host_tpeg.py <qz_host> <qz_vorel.ini> <hmi_client.py> <tpeg_test_server.py> <make_test_certs.sh>

Exit status 0 on success, 77 when python3-websockets or python3-cryptography is missing (the test
is then skipped).
"""

import gzip
import os
import socket
import struct
import subprocess
import sys
import tempfile

try:
    import websockets  # noqa: F401  (the client needs it)
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
except ImportError:
    print("python3-websockets or python3-cryptography is not installed")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_destination_memory import session  # noqa: E402

APP_ID = "A1234567890123456789"
APP_CODE = "C123456789012345678901"
KEY = bytes(range(16))
# One message in the stand-in decoder's text form: id;text;distance;latitude;longitude.
MESSAGE = b"41;Stationary traffic on A9;2500;48.2;11.6\n"


def wrapped(data):
    """A messages reply: vector, then AES-128-CBC of the little-endian length and the gzip data,
    zero-padded to whole blocks."""
    packed = gzip.compress(data, compresslevel=6)
    frame = struct.pack("<i", len(packed)) + packed
    frame += b"\0" * (-len(frame) % 16)
    vector = os.urandom(16)
    encryptor = Cipher(algorithms.AES(KEY), modes.CBC(vector)).encryptor()
    return vector + encryptor.update(frame) + encryptor.finalize()


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def host_arguments(port, authority, data):
    return ["--TPEG.tpeg_service_host=127.0.0.1:%d" % port,
            "--TPEG.tpeg_ca_file=" + authority,
            "--TPEG.tpeg_appid=" + APP_ID,
            "--TPEG.tpeg_appcode=" + APP_CODE,
            "--TPEG.tpeg_message_data_path=" + data + "/",
            "--TPEG.tpeg_update_frequency=300",
            "--TPEG.tpeg_timeout_ms=10000"]


def main():
    host, config, client, server_script, make_certs = sys.argv[1:6]
    with tempfile.TemporaryDirectory() as work:
        certs, files, data, state = (os.path.join(work, d) for d in ("certs", "files", "data", "state"))
        for folder in (certs, files, data, state):
            os.mkdir(folder)
        subprocess.run(["sh", make_certs, certs], check=True)
        server = subprocess.Popen(
            [sys.executable, server_script, "--cert", os.path.join(certs, "good.pem"),
             "--key", os.path.join(certs, "good.key"), "--dir", files],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            line = server.stdout.readline().split()
            if len(line) != 2 or line[0] != "PORT":
                raise SystemExit("the traffic service stand-in did not start")
            port = int(line[1])
            with open(os.path.join(files, "tpeg_1.0_initsession.reply"), "w") as out:
                out.write('<init-session-response url="https://127.0.0.1:%d/getmessages" key="%s"/>'
                          % (port, KEY.hex()))
            with open(os.path.join(files, "getmessages.reply"), "wb") as out:
                out.write(wrapped(MESSAGE))
            authority = os.path.join(certs, "test-ca.pem")
            journal = os.path.join(work, "map-journal.txt")
            os.environ["QZ_MAP_JOURNAL"] = journal
            shown = session(host, config, client, state,
                            [["tpeg", "--master", "on", "--wait-id", "41"],
                             ["tpeg", "--master", "off"]],
                            host_arguments(port, authority, data))[-2]
            del os.environ["QZ_MAP_JOURNAL"]
            # The traffic layers went to the main map view with the master switch: on, then off.
            with open(journal) as f:
                lists = [line.split()[3:] for line in f.read().splitlines()
                         if line.split()[:3] == ["view", "0", "SetMapViewSettingList"]]
            layers = ("4106", "4107", "4109", "4111", "4102", "44", "45", "4116", "4117")
            last = lists[-1] if lists else []
            if not any(all(layer + ":1" in entries for layer in layers) for entries in lists) or \
                    not all(layer + ":0" in last for layer in layers):
                raise SystemExit("the traffic layers did not follow the master switch in the main "
                                 "map view: %r" % lists)
            for expected in ("traffic master switch: on",
                             "message 41: Stationary traffic on A9, 2500 m"):
                if expected not in shown:
                    raise SystemExit("the client's output lacks %r" % expected)
            query = open(os.path.join(files, "tpeg_1.0_initsession.query")).read()
            if query != "app_id=%s&app_code=%s" % (APP_ID, APP_CODE):
                raise SystemExit("the session request carried %r" % query)
            if not os.path.getsize(os.path.join(files, "getmessages.request")):
                raise SystemExit("no messages request reached the service")
            with open(os.path.join(data, "tpeg_getmessage_decoded1.tpeg"), "rb") as decoded:
                if decoded.read() != MESSAGE:
                    raise SystemExit("the decoded file is not the served data")
        finally:
            server.stdin.close()
            server.wait(timeout=30)
        # Switching it on again arms the report of a lost connection.
        lost = session(host, config, client, state,
                       [["tpeg", "--master", "on", "--wait-lost"]],
                       host_arguments(closed_port(), authority, data))[-1]
        if "reception: TpegService CONNECTION_LOST" not in lost:
            raise SystemExit("the lost connection was not reported")
    print("online traffic reached the message list and a lost service was reported")


if __name__ == "__main__":
    main()
