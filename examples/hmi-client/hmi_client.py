#!/usr/bin/python3
"""An example HMI client of the BL's JSON interface over WebSocket (python3-websockets).

    hmi_client.py [--host 127.0.0.1] [--port 22529] [--timeout 20] [--verbose] COMMAND [flags]

The commands live in the package hmi, one module per area, each module's docstring telling
its commands and flags; hmi/session.py is the JSON session alone (README.md). Exit status 0
when every step succeeded.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# The one package the client needs beyond Python itself.
WEBSOCKETS = ("hmi_client.py needs the Python package websockets, which %s lacks: "
              "apt-get install python3-websockets (for /usr/bin/python3), or "
              "pip install websockets for this Python")

if __name__ == "__main__":
    try:
        import websockets  # noqa: F401
    except ImportError:
        sys.stderr.write(WEBSOCKETS % sys.executable + "\n")
        sys.exit(1)
    from hmi import cli  # noqa: E402  (the package beside this file)
    sys.exit(cli.main(__doc__.splitlines()[0]))
