#!/usr/bin/python3
"""The destination memory through the host: with an address book and a home entry in the
stand-in engine's destination storage, the example client walks the start-up road, lists the
address book sorted by name and the home entry, stores the first entry as a home address, renames the last entry and moves it to the last
position (the entries swap places), and removes the first entry; the host is stopped and started again, and the changes are all
still there.

With --last, the trip history instead: with last destinations and a departure in the storage, the
client lists the last destinations and the last departure.

With --sounds, the entry sounds: the host is started with a folder of sound files and the engine
warnings on; the client lists the thirteen sounds, each with its file in that folder, and gives
an entry a sound; after a restart the entry still has it.

With --kill, a store cut short: while the client stores an entry as a home address the host is
killed (SIGKILL); started again, the host lists the whole address book and the home entries, with
the new home entry or without it.

With --add, places stored by coordinates: two places off the map, the second typed twice, and a
place the map has an address for; each store shows the book sorted by name with the new entry,
the place typed again adds nothing; after a restart the book is the same, and a further place
is stored in its order.

With --routes, stored routes: the client calculates a route and stores it under a name, and
stores a second one; the host is restarted; both are listed by name, the first is calculated
again and then removed, and after a further restart only the second is left.

    host_destination_memory.py <qz_host> <qz_vorel.ini> <hmi_client.py> [--last | --routes | --sounds | --kill | --add]

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import contextlib
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    import websockets  # noqa: F401  (the client needs it)
except ImportError:
    print("python3-websockets is not installed")
    sys.exit(77)

LAST, FAVOURITE, HOME, LASTSTART = 0, 1, 2, 3


def hexed(text):
    return "x" + text.encode("utf-8").hex()


def seed(path, entries):
    """The storage file as the stand-in writes it: storage, id, name and one location each."""
    lines = ["qz-deststorage 1"]
    for storage in range(7):
        mine = [e for e in entries if e[0] == storage]
        lines.append("N %d %d" % (storage, len(mine) + 1))
        for position, (_, name, latitude) in enumerate(mine, 1):
            lines.append("E %d %d %s %d 0 %d 0 0 1700000000 1700000000 x 1"
                         % (storage, position, hexed(name), position, position))
            lines.append("L x %r 11.5 0 x %s 0" % (latitude, hexed(name)))
    lines.append("END")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# The shipped configuration logs warnings and state changes; a test that reads the host's
# DEBUG lines asks for them with this option.
DEBUG_LOG = "--DLT.Context=.* D0F"
# A client command that puts the vehicle in Munich (the BL hands the position on to the engine,
# whose routes start there): for the tests whose figures are those of drives from Munich.
IN_MUNICH = ["call", "com.quellor.navigation.Position.SetPositionByCoordinates",
             '{"geoCoordinate": {"latitude": 48.137154, "longitude": 11.576124}, "heading": 0}']


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, host_process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if host_process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def read_log(log):
    """The host's log so far. `log` shares its offset with the host, which writes there: a seek
    while the host runs would have the host write over its own lines, so the text is read
    through a description of its own."""
    with open("/proc/self/fd/%d" % log.fileno(), encoding="utf-8", errors="replace") as reader:
        return reader.read()


# What the host logs when a port it was given is taken: its JSON server's and its stand-ins'
# lines, and the speed socket's.
PORT_TAKEN = re.compile(r"port (\d+): Address already in use|speed socket not listening on port (\d+)")
START_ATTEMPTS = 8


# The host's other sockets: a test host takes free ports for them too, so that the usual ones
# stay with a host a developer runs beside the tests.
SERVICE_PORTS = ("--IVI.audio_player_port=", "--IVI.middleware_port=", "--IVI.speed_socket_port=")


def with_service_ports(arguments):
    """The host's command line with a free port for each of its sockets it names none for."""
    return list(arguments) + ["%s%d" % (option, free_port()) for option in SERVICE_PORTS
                              if not any(a.startswith(option) for a in arguments)]


def start_host(command, log, environment=None, seconds=30):
    """Starts the host with its output in `log` (a file) and returns it with its JSON port once it
    has started and serves that port; `command(port)` gives its command line for a JSON port.
    free_port() only finds a port that was free a moment ago: under load another process can
    take one before the host listens there. A host that says a port it was given was taken is
    stopped and started again with fresh ports (the log then starts over), at most
    START_ATTEMPTS times. Every socket of the host takes a free port (with_service_ports). On
    any other failure the host is killed, the end of its log shown, and the test fails."""
    for attempt in range(1, START_ATTEMPTS + 1):
        port = free_port()
        arguments = with_service_ports(command(port))
        process = subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT,
                                   env=environment)
        text = ""
        deadline = time.monotonic() + seconds
        # The line comes once the BL is deployed: its servers listen by then, or it exits.
        while "qz_host: BL started" not in text and process.poll() is None and \
                time.monotonic() < deadline:
            time.sleep(0.05)
            text = read_log(log)
        text = read_log(log)
        # Only the ports it was given count: hosts side by side share the usual ones.
        taken = [json or speed for json, speed in PORT_TAKEN.findall(text)
                 if any(a.endswith("_port=" + (json or speed)) for a in arguments)]
        if not taken:
            if "qz_host: BL started" in text and wait_for_port(port, process, 5):
                return process, port
            kill_host(process, log)
            raise SystemExit("the host did not serve port %d" % port)
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        sys.stderr.write("start %d of %d: port %s taken before the host listened there; %s\n"
                         % (attempt, START_ATTEMPTS, ", ".join(taken),
                            "trying fresh ports" if attempt < START_ATTEMPTS else "giving up"))
        if attempt < START_ATTEMPTS:
            log.seek(0)
            log.truncate()
    sys.stderr.write(text[-8000:])
    raise SystemExit("the host found a port taken at each of %d starts" % START_ATTEMPTS)


def kill_host(process, log, *others):
    """After a failure: the other processes still running and the host are killed, and the end
    of the host's log is shown."""
    for other in others:
        if other is not None and other.poll() is None:
            other.kill()
    process.kill()
    process.wait()
    log.seek(0)
    sys.stderr.write(log.read()[-8000:])


def stop_host(process, log):
    """Stops the host with SIGTERM; fails (with the end of its log) unless it exits with 0."""
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        raise SystemExit("the host did not stop on SIGTERM")
    if status != 0:
        log.seek(0)
        sys.stderr.write(log.read()[-8000:])
        raise SystemExit("the host exited with %d" % status)


@contextlib.contextmanager
def running_host(host, config, extra=()):
    """The host as shipped, with a persistency folder of its own, JSON on a free port and the
    extra arguments, for the body: (process, port, log). Stopped after the body (which must
    leave it running); killed, with the end of its log shown, when the body fails."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        process, port = start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p,
                       "--main.PersistencyPath=" + state] + list(extra),
            log, dict(os.environ, QZ_PERSISTENCY_DIR=state))
        try:
            yield process, port, log
        except BaseException:
            if process.poll() is None:
                kill_host(process, log)
            raise
        stop_host(process, log)


def session(host, config, client, state, commands, host_arguments=(), timeout=60):
    """One run of the host (with the extra arguments): the start-up road, then each client
    command; their output. Arguments with a port of their own are a function, called at each
    start, and the commands then one too, called once the host serves."""
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
    output = []
    with tempfile.TemporaryFile(mode="w+") as log:
        extra = host_arguments if callable(host_arguments) else lambda: list(host_arguments)
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port]
            + extra(), log, environment)
        try:
            for command in [["startup"]] + (commands() if callable(commands) else commands):
                run = subprocess.run([sys.executable, client, "--port", str(port)] + command,
                                     timeout=timeout, capture_output=True, text=True)
                sys.stdout.write(run.stdout)
                if run.returncode != 0:
                    sys.stderr.write(run.stderr)
                    raise SystemExit("%s failed (%d)" % (command, run.returncode))
                output.append(run.stdout)
        except BaseException:
            kill_host(process, log)
            raise
        stop_host(process, log)
    return output


def trip_history(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        seed(os.path.join(state, "deststorage.db"),
             [(LAST, "Station Road", 48.1), (LAST, "Market Square", 48.2),
              (LASTSTART, "Garage", 48.3)])
        shown = session(host, config, client, state, [["addressbook", "--last"]])[-1]
        history = shown.split("last destinations")[1]
        if "(2):" not in history or "Station Road" not in history or "Market Square" not in history:
            raise SystemExit("the last destinations are not the two stored")
        if "last departure: Garage 48.300000 11.500000" not in history:
            raise SystemExit("the last departure is not the stored one")
    print("the last destinations and the last departure were listed")


def killed_while_storing(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        seed(os.path.join(state, "deststorage.db"),
             [(FAVOURITE, "Zoo", 48.1), (FAVOURITE, "bakery", 48.2),
              (FAVOURITE, "Airport", 48.3), (HOME, "Home", 48.4)])
        environment = dict(os.environ, QZ_PERSISTENCY_DIR=state)
        log = tempfile.TemporaryFile(mode="w+")
        process, port = start_host(
            lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port],
            log, environment)
        storing = None
        try:
            run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                                 timeout=60, capture_output=True, text=True)
            if run.returncode != 0:
                sys.stdout.write(run.stdout)
                sys.stderr.write(run.stderr)
                raise SystemExit("startup failed (%d)" % run.returncode)
            storing = subprocess.Popen(
                [sys.executable, client, "--port", str(port), "addressbook", "--store-home"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            # The store is asked for right after the home entries are listed.
            for line in storing.stdout:
                if line.startswith("home"):
                    break
            process.send_signal(signal.SIGKILL)
            process.wait()
            storing.kill()
            storing.wait()
        except BaseException:
            kill_host(process, log, storing)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()
        again = session(host, config, client, state, [["addressbook"]])[-1]
        book, home = again.split("home")[0], again.split("home")[1]
        for name in ("Airport", "bakery", "Zoo"):
            if name not in book:
                raise SystemExit("after the kill the address book lost %s" % name)
        if "Home" not in home:
            raise SystemExit("after the kill the home entry is gone")
    print("a store cut short by SIGKILL left the address book whole")


def entry_sounds(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        seed(os.path.join(state, "deststorage.db"), [(FAVOURITE, "Zoo", 48.1)])
        options = ["--IVI.address_book_sound_path=/opt/qz/sounds", "--IVI_REG_ENABLE.warning=true"]
        shown = session(host, config, client, state,
                        [["addressbook", "--sounds", "--change-last", "--sound", "HORN"]],
                        options)[-1]
        listed = shown.split("entry sounds (13):")
        if len(listed) != 2:
            raise SystemExit("the thirteen entry sounds were not listed")
        for line in ("  CHIMENON /opt/qz/sounds/chimeon.mp3", "  MELODY /opt/qz/sounds/melody.mp3",
                     "  SCRATCH /opt/qz/sounds/scratch.mp3"):
            if line not in listed[1]:
                raise SystemExit("missing: %s" % line)
        if "changed: Zoo (changed)" not in shown:
            raise SystemExit("the entry was not changed")
        again = session(host, config, client, state, [["addressbook"]], options)[-1]
        if "Zoo (changed) [sound HORN]" not in again:
            raise SystemExit("after the restart the entry's sound is not kept")
    print("the entry sounds were listed with their files, and an entry kept its sound")


def stored_routes(host, config, client):
    with tempfile.TemporaryDirectory() as state:
        seed(os.path.join(state, "deststorage.db"), [])
        stored = session(host, config, client, state, [
            ["routes", "--store", "Airport run", "--to", "48.2", "11.65", "--calculate-stored"],
            ["routes", "--store", "Zoo trip", "--to", "48.25", "11.6"]])
        both = stored[2].split("stored routes (2):")
        if "stored: Airport run" not in stored[1] or len(both) != 2 \
                or both[1].find("Airport run") > both[1].find("Zoo trip"):
            raise SystemExit("the two routes were not stored and listed by name")
        # Calculable at once, before any list of the stored routes.
        if "calculated again: Airport run COMPLETED ROUTE_AVAILABLE" not in \
                stored[1].split("stored routes")[0]:
            raise SystemExit("the route just stored was not calculated at once")
        again = session(host, config, client, state, [
            ["routes", "--calculate-first", "--delete-first"]])[-1]
        listed = again.split("calculated again")[0]
        if "stored routes (2):" not in listed or listed.find("Airport run") > listed.find("Zoo trip"):
            raise SystemExit("after the restart the stored routes are not both listed by name")
        if "calculated again: Airport run COMPLETED ROUTE_AVAILABLE" not in again:
            raise SystemExit("the stored route was not calculated again")
        if "removed: Airport run" not in again:
            raise SystemExit("the first stored route was not removed")
        left = session(host, config, client, state, [["routes"]])[-1]
        if "stored routes (1):" not in left or "Zoo trip" not in left or "Airport run" in left:
            raise SystemExit("after a further restart the removal is not kept")
    print("routes were stored, listed, calculated again and removed, and kept over restarts")


def book_of(shown):
    """The entries' names of the last address book a command's output shows, in order."""
    listed = shown.split("home (")[0].rsplit("address book (", 1)[1].splitlines()[1:]
    return [line.split(None, 2)[2] for line in listed]


def added_places(host, config, client):
    # Off the map a place is named by its coordinate; the map's address gives the city.
    off, other, named = ["48.5", "10.1"], ["48.4", "10.0"], ["48.137", "11.576"]
    with tempfile.TemporaryDirectory() as state:
        shown = session(host, config, client, state,
                        [["addressbook", "--add"] + place for place in (off, other, other, named)])
        wanted = [["48.50000, 10.10000"], ["48.40000, 10.00000", "48.50000, 10.10000"],
                  ["48.40000, 10.00000", "48.50000, 10.10000"],
                  ["48.40000, 10.00000", "48.50000, 10.10000", "München"]]
        for output, names in zip(shown[1:], wanted):
            if book_of(output) != names:
                raise SystemExit("the address book is %r, not %r:\n%s"
                                 % (book_of(output), names, output))
        if "stored already" not in shown[3]:
            raise SystemExit("the place typed again was not the entry stored before")
        again = session(host, config, client, state,
                        [["addressbook"], ["addressbook", "--add", "48.45", "10.05"]])
        if book_of(again[1]) != wanted[-1]:
            raise SystemExit("after the restart the address book is %r" % book_of(again[1]))
        if book_of(again[2]) != ["48.40000, 10.00000", "48.45000, 10.05000", "48.50000, 10.10000",
                                 "München"]:
            raise SystemExit("the place stored after the restart is out of order: %r"
                             % book_of(again[2]))
    print("places stored by coordinates were named, listed by name and kept over a restart")


def main():
    host, config, client = sys.argv[1:4]
    if sys.argv[4:] == ["--add"]:
        added_places(host, config, client)
        return
    if sys.argv[4:] == ["--last"]:
        trip_history(host, config, client)
        return
    if sys.argv[4:] == ["--kill"]:
        killed_while_storing(host, config, client)
        return
    if sys.argv[4:] == ["--sounds"]:
        entry_sounds(host, config, client)
        return
    if sys.argv[4:] == ["--routes"]:
        stored_routes(host, config, client)
        return
    with tempfile.TemporaryDirectory() as state:
        seed(os.path.join(state, "deststorage.db"),
             [(FAVOURITE, "Zoo", 48.1), (FAVOURITE, "bakery", 48.2),
              (FAVOURITE, "Airport", 48.3), (HOME, "Home", 48.4)])
        first = session(host, config, client, state, [["addressbook", "--store-home", "--change-last", "--remove-first"]])[-1]
        if "removed: Airport" not in first:
            raise SystemExit("the first entry by name was not Airport")
        again = session(host, config, client, state, [["addressbook"]])[-1]
        book = again.split("home")[0]
        if "Airport" in book or "1 bakery" not in book or "2 Zoo (changed)" not in book:
            raise SystemExit("after the restart the address book is not what was left")
        home = again.split("home")[1]
        if "Home" not in home or "Airport" not in home:
            raise SystemExit("after the restart the home entries are not both there")
    print("the address book was listed sorted, changed, moved and shortened, and kept over a restart")


if __name__ == "__main__":
    main()
