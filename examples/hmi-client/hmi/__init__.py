"""An example HMI client of the BL's JSON interface: session.py is the JSON session, cli.py the
command line, and each other module one area's commands."""
