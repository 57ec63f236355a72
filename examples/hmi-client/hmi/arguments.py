"""Arguments of the same kind that many commands take, and the stand-ins' request files."""

import os

from .session import Needs

# The default tour of the commands that follow a guided drive to its end: near the stand-in
# engine's vehicle (in Ulm, where the demo position is), a stop some 10 km of road north-east
# and the destination 10 km further north, about two minutes at the shipped demo speed.
NEAR_VIA = [48.45, 10.07]
NEAR_TO = [48.52, 10.07]
# Augsburg: the motorway drive of the commands that show its road and its highway list.
MOTORWAY_TO = [48.262, 10.85]


def add_place(parser, flag, default=None, help=None):
    """A place given as its latitude and longitude."""
    parser.add_argument(flag, type=float, nargs=2, default=default,
                        metavar=("LATITUDE", "LONGITUDE"), help=help)


def add_tour(parser, to, via=None):
    """--to (and --via when the command takes a stop) of a command that follows a guided
    drive: the tour it guides, these places unless given. With neither given it follows the
    drive that runs when it starts, if one does (tour_of)."""
    if via is not None:
        add_place(parser, "--via", help="a stop on the way (default %g %g)" % tuple(via))
    add_place(parser, "--to", help="the destination (default %g %g)" % tuple(to))
    parser.set_defaults(tour_via=via, tour_to=to)


def tour_of(options):
    """The tour of add_tour: (via, destination, own), own true when the command line named a
    place (the command then guides its own tour, a drive that runs replaced)."""
    via = getattr(options, "via", None)
    own = via is not None or options.to is not None
    return (via if via is not None else options.tour_via,
            options.to if options.to is not None else options.tour_to, own)


def add_switches(parser, *switches):
    """Flags off unless given, in this order: each its name, or its name and help."""
    for switch in switches:
        name, text = (switch, None) if isinstance(switch, str) else switch
        parser.add_argument(name, action="store_true", help=text)


# The request files of the host's stand-ins these commands write to.
POS_REQUESTS = ("the host started with QZ_POS_REQUESTS=FILE in its environment, and the same "
                "FILE here (QZ_POS_REQUESTS or --requests FILE)")
MIDDLEWARE_REQUESTS = ("the host started with QZ_MIDDLEWARE_REQUESTS=FILE in its environment, "
                       "and the same FILE here (QZ_MIDDLEWARE_REQUESTS or --requests FILE)")


def request_file(client, options, variable):
    """The stand-in's request file a command writes to: --requests FILE, else the variable here.
    The host's own is not taken: another writer (a head unit, a test) may be writing it."""
    return options.requests or os.environ.get(variable)


def host_lacks(client, variable):
    """Whether the host runs here and was started without the request file: what the command
    waits for can then never come."""
    return client.hosted is not None and client.hosted.variable(variable) is None


def require_request_file(path, needs):
    """Fails unless a request file is named: checked before a command changes anything on the
    host, so that a refused command leaves no guidance running behind it."""
    if not path:
        raise Needs(needs)


def append_request(path, line):
    """A line for one of the host's stand-ins, appended to the request file it reads."""
    with open(path, "a") as requests:
        requests.write(line + "\n")
