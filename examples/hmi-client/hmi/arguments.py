"""Arguments of the same kind that many commands take."""

# The default tour of the commands that follow a guided drive to its end: near the stand-in
# engine's vehicle (in Ulm, where the demo position is), a stop some 10 km of road north-east
# and the destination 10 km further north, about two minutes at the shipped demo speed.
NEAR_VIA = [48.45, 10.07]
NEAR_TO = [48.52, 10.07]


def add_place(parser, flag, default=None, help=None):
    """A place given as its latitude and longitude."""
    parser.add_argument(flag, type=float, nargs=2, default=default,
                        metavar=("LATITUDE", "LONGITUDE"), help=help)


def add_switches(parser, *switches):
    """Flags off unless given, in this order: each its name, or its name and help."""
    for switch in switches:
        name, text = (switch, None) if isinstance(switch, str) else switch
        parser.add_argument(name, action="store_true", help=text)
