"""Arguments of the same kind that many commands take."""


def add_place(parser, flag, default=None, help=None):
    """A place given as its latitude and longitude."""
    parser.add_argument(flag, type=float, nargs=2, default=default,
                        metavar=("LATITUDE", "LONGITUDE"), help=help)


def add_switches(parser, *switches):
    """Flags off unless given, in this order: each its name, or its name and help."""
    for switch in switches:
        name, text = (switch, None) if isinstance(switch, str) else switch
        parser.add_argument(name, action="store_true", help=text)
