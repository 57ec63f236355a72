"""What the client can read of the host it talks to when both run on this machine as one user:
the host's options and environment, from the process that listens on the JSON port. A command
that needs a host option or a request file says at once when the host lacks it. Elsewhere
(another machine, another user) nothing is known and the commands wait as before."""

import configparser
import os

LOOPBACK = ("127.0.0.1", "localhost", "::1")
CONFIG_PREFIXES = ("--config+=", "--config=")


def listening_sockets(port):
    """The inodes of the TCP sockets listening on the port."""
    found = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                lines = f.read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if len(fields) > 9 and fields[3] == "0A" and \
                    int(fields[1].rsplit(":", 1)[1], 16) == port:
                found.add("socket:[%s]" % fields[9])
    return found


def owner(sockets):
    """The process id holding one of the sockets, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        folder = "/proc/%s/fd" % pid
        try:
            descriptors = os.listdir(folder)
        except OSError:
            continue
        for descriptor in descriptors:
            try:
                if os.readlink(os.path.join(folder, descriptor)) in sockets:
                    return pid
            except OSError:
                continue
    return None


class Host:
    """The host's arguments and environment."""

    def __init__(self, arguments, environment, folder="."):
        self.arguments, self.environment, self.folder = arguments, environment, folder

    def option(self, section, key):
        """An option's value as the host has it: the last --section.key=value, else the last
        configuration file that sets it, else None (the built-in default)."""
        prefix = "--%s.%s=" % (section, key)
        given = [a[len(prefix):] for a in self.arguments if a.startswith(prefix)]
        if given:
            return given[-1]
        value = None
        for argument in self.arguments:
            for config_prefix in CONFIG_PREFIXES:
                if argument.startswith(config_prefix):
                    parser = configparser.ConfigParser(interpolation=None, strict=False,
                                                       inline_comment_prefixes=("#", ";"))
                    try:
                        parser.read(os.path.join(self.folder, argument[len(config_prefix):]),
                                    encoding="utf-8")
                    except configparser.Error:
                        continue
                    if parser.has_option(section, key):
                        value = parser.get(section, key)
        return value

    def enabled(self, section, key):
        return (self.option(section, key) or "").strip().lower() in ("true", "1", "yes", "on")

    def variable(self, name):
        return self.environment.get(name) or None


def find(address, port):
    """The Host listening on address:port, when it runs here and can be read; else None."""
    if address not in LOOPBACK:
        return None
    pid = owner(listening_sockets(port))
    if pid is None:
        return None
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as f:
            arguments = [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
        with open("/proc/%s/environ" % pid, "rb") as f:
            environment = dict(entry.decode(errors="replace").split("=", 1)
                               for entry in f.read().split(b"\0") if b"=" in entry)
    except OSError:
        return None
    return Host(arguments, environment, "/proc/%s/cwd" % pid)
