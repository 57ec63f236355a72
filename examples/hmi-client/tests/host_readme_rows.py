#!/usr/bin/python3
"""The README's table of the example client, each command as a newcomer meets it: a host just
started as the main command starts it (scripts/run-main.sh: the shipped configuration, no
further options, a persistency folder of its own; only the JSON port is a free one here), no
`startup` before, and the command as written, its placeholders filled in (PLACEHOLDERS), run
twice in a row (after the command its row says it follows, AFTER), with the client's --follow
after the command words keeping the drives short (a drive longer than that is stopped by it,
that many seconds after the command's start: FOLLOWED). Each run must
succeed, or fail saying what the host needs ("<command> needs ...") where its row names that
option. A command that needs host options or request files (QZ_...=FILE) then runs twice more
on a host started with them, beside the command of its row that serves the BL (SERVES), and
must succeed; one that needs a medium folder or another client beside it is judged by what it
says (each has a host test of its own). The commands are those of the table's second column and
those its third names (a flag of a row's command, `--add LAT LON`, or a command with flags,
`map --pictures`). The host's log then holds no line at ERROR, but those PART_ERRORS names for
the row.

    host_readme_rows.py <qz_host> <qz_vorel.ini> <hmi_client.py> <README.md> [NAME...]
    host_readme_rows.py --list <README.md>

NAME is a command's name as --list prints them, one a line (the build makes a test of each);
without one every command runs in turn. Exit status 0 on success, 77 when python3-websockets is
missing (the test is then skipped).
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

# What the table's placeholders stand for here, as a user fills them in (FOLDER: a folder of
# the test's own).
PLACEHOLDERS = [
    ("Interface.Operation '{args}'", "Lifecycle.GetVersion '{}'"),
    ("Interface.Signal [--count N]", "Lifecycle.StateOfOperation --count 1"),
    ("--add LAT LON", "--add 48.137 11.576"),
    ("NAME LAT LON EDGE", "Centre 48.14 11.58 1000"),
    ("[--select N]", "--select 1"),
    ("--cameras N", "--cameras 1"),
    ("--history MATCH", "--history Ber"),
    ("LAT LON", "48.2 11.65"),
    ("[--lanes]", "--lanes"),
    ("SECONDS [--demo]", "10 --demo"),
    ("TEXT", "Berlin"),
    ("address ...", "address"),
    ("--login TOKEN", "--login example-token"),
]
# Seconds a command follows a guided drive (--follow).
FOLLOW = 10
# The commands whose drive lasts longer than that: each stops it once followed that long.
FOLLOWED = ("road", "guide", "drive", "route-list", "highway-list", "speech")
STOPPED = "followed until %g s after the command's start: guidance stopped (--follow)" % FOLLOW
# How long the drive is followed from the moment the command begins to follow it: what is left
# of --follow's seconds after the connection, the start-up road and the route's calculation.
FOLLOWING = re.compile(r"^following the drive until %g s after the command's start \(--follow\): "
                       r"([\d.]+) s from now$" % FOLLOW, re.M)
# A command's refusal: what the host needs, with the option or variable that gives it.
NEEDS = re.compile(r"^(\S+) needs (.*)$", re.M)
OPTION = re.compile(r"(--[A-Za-z_]+\.[A-Za-z_]+=\S+|QZ_[A-Z_]+=|guide)")
# What a needs line asks of the host that a test can give it: options, and request files.
HOST_OPTION = re.compile(r"--[A-Za-z_]+\.[A-Za-z_]+=[^\s,;()]+")
REQUEST_FILE = re.compile(r"\b(QZ_[A-Z_]+)=FILE\b")
# Needs beyond those: a medium folder, a client beside that drives (guidance must speak: its
# pauses are longer than a wait).
MEDIUM = re.compile(r"\bQZ_[A-Z_]+=FOLDER\b")
ANOTHER_CLIENT = "another client"
# A line of the host's log at ERROR (or FATAL): none may come from a row that works, but for
# the rows whose event the log gives at ERROR (PART_ERRORS, by command name).
LOGGED_ERROR = re.compile(r"^.*::(?:ERROR|FATAL) .*$", re.M)
PART_ERRORS = {
    # The first address looked up for a coordinate on a host (the place an entry is stored
    # under): the location input logs ERROR while it asks the engine for that input's handle.
    "addressbook": [" no valid LocationInputHandle for BL instance 5"],
    "addressbook-add": [" no valid LocationInputHandle for BL instance 5"],
    # A new address after the address input's reset finds its input history empty: the location
    # input logs that at ERROR whenever the input starts again or is emptied. Letters spelled are
    # no digits for the full-width conversion: it logs each at ERROR and spells the text as typed.
    "address": [" cannot clean input history for new address, the input history is empty",
                "error illegal character not '-' or '0'~'9')",
                " unexpected characters in speller string, could not convert to fullwidth"],
}
# What a row tells of a command: the command it is typed after.
AFTER = re.compile(r"\(after `([^`]+)`\)")
# The commands that serve the BL until they are stopped: one works when it still serves after
# SERVING seconds; with what it needs, it serves the other commands of its row.
SERVES = ("framework-side",)
SERVING = 10


class Command:
    """One command of the table: its name (its words as written, "route-via-watch", unique),
    the command with its placeholders filled in, its row, the commands typed before it and
    those of its row that serve it."""

    def __init__(self, name, command, row, after):
        self.name, self.command, self.row, self.after = name, command, row, after
        self.servers = []


def filled(written):
    for placeholder, value in PLACEHOLDERS:
        written = written.replace(placeholder, value)
    return written


# A client flag a row names for one of its commands ("`--add LAT LON`"): no host option
# (--section.key=value) and no variable.
FLAG = re.compile(r"--[a-z][a-z-]*(?:\s|$)")


def variants(cell, commands, clauses):
    """The further commands a row's "what it shows" names, each as written: a command of the row
    with flags (`map --pictures`), or flags of the command whose clause names them (`--add LAT
    LON`, the row's first command when the clauses and commands do not match up)."""
    firsts = [c.split()[0] for c in commands]
    found = []
    for index, clause in enumerate(clauses if len(clauses) == len(commands) else [cell]):
        for written in re.findall(r"`([^`]+)`", clause):
            words = written.split()
            if written in commands or "=" in written or "." in words[0]:
                continue
            if words[0] in firsts and len(words) > 1:
                found.append(written)
            elif FLAG.match(written):
                found.append("%s %s" % (commands[index if len(clauses) == len(commands) else 0],
                                        written))
    return found


def table_rows(readme):
    """A Command for each command of the client's table, in order."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    table = text.split("## The example HMI client", 1)[1].split("\n## ", 1)[0]
    rows, names = [], set()
    for line in table.splitlines():
        cells = line.split("|")
        if len(cells) < 4 or cells[1].strip() in ("area", "---"):
            continue
        commands = re.findall(r"`([^`]+)`", cells[2])
        # What a row shows is told command by command, one clause each, when they match up.
        clauses = cells[3].split(";")
        first = len(rows)
        further = variants(cells[3], commands, clauses)
        clauses = (clauses if len(clauses) == len(commands) else [cells[3]] * len(commands)) + \
            [cells[3]] * len(further)
        commands = commands + further
        for written, clause in zip(commands, clauses):
            name = "-".join(re.findall(r"(?<![\w.'{])[a-z][a-z-]*(?![\w.])",
                                       written.replace("--", "")))
            while name in names:
                name += "-again"
            names.add(name)
            rows.append(Command(name, filled(written), line,
                                [filled(c) for c in AFTER.findall(clause)]))
        for entry in rows[first:]:
            entry.servers = [other.command for other in rows[first:]
                             if other is not entry and other.command in SERVES]
    return rows


def start_client(client, port, command, environment):
    # The global flags on both sides of the command, as a user may type them.
    return subprocess.Popen([sys.executable, client, "--port", str(port)] + shlex.split(command)
                            + ["--follow", str(FOLLOW)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=environment)


def run_client(client, port, command, environment, servers=()):
    """One run of the command, the servers beside it: the run and its time (a server's run
    succeeds when it still serves after SERVING seconds)."""
    began = time.monotonic()
    beside = [start_client(client, port, server, environment) for server in servers]
    process = start_client(client, port, command, environment)
    try:
        stdout, stderr = process.communicate(timeout=SERVING if command in SERVES else 240)
        status = process.returncode
    except subprocess.TimeoutExpired:
        if command not in SERVES:
            raise
        process.kill()
        stdout, stderr = process.communicate()
        status = 0
    finally:
        for other in beside + [process]:
            if other.poll() is None:
                other.kill()
            other.communicate()
    run = subprocess.CompletedProcess(process.args, status, stdout, stderr)
    return run, time.monotonic() - began


def needed(run, row):
    """The needs line of a failed run when its row names the option it gives, else None."""
    needs = NEEDS.findall(run.stderr)
    option = OPTION.search(needs[0][1]) if needs else None
    return needs[0][1] if option and option.group(1) in row else None


def twice(hosting, host, config, client, command, extra=(), environment=None, servers=()):
    """The command run twice in a row on a host just started (with the extra arguments and
    environment, and the servers beside it), after the commands its row says it follows: the
    two runs and their times."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile(mode="w+") as log:
        environment = dict(environment or os.environ, QZ_PERSISTENCY_DIR=state)
        process, port = hosting.start_host(
            lambda p: [host, "--config+=" + config, "--interface.json_port=%d" % p] + list(extra),
            log, environment)
        try:
            for before in command.after:
                run, took = run_client(client, port, before, environment)
                if run.returncode != 0:
                    hosting.stop_host(process, log)
                    return [(run, took)], []
            runs = [run_client(client, port, command.command, environment, servers)
                    for _ in range(2)]
        except BaseException:
            hosting.kill_host(process, log)
            raise
        if process.poll() is not None:
            hosting.kill_host(process, log)
            raise SystemExit("%s: the host ended during the runs" % command.command)
        hosting.stop_host(process, log)
        errors = [line for line in LOGGED_ERROR.findall(hosting.read_log(log))
                  if not any(text in line for text in
                             PART_ERRORS.get(command.name, []))]
    return runs, errors


def failure(command, how, run):
    return "%s (%s, status %d):\n%s%s" % (command, how, run.returncode, run.stdout[-1500:],
                                         run.stderr[-1500:])


def check(hosting, host, config, client, entry):
    """What is wrong with the command on a host just started, run twice, or None."""
    command = entry.command
    runs, errors = twice(hosting, host, config, client, entry)
    if len(runs) == 1:
        return failure(command, "the command before it, %s" % " ".join(entry.after), runs[0][0])
    needs = None
    for n, (run, took) in enumerate(runs, 1):
        if run.returncode == 0:
            if command.split()[0] in FOLLOWED and STOPPED not in run.stdout:
                return failure(command, "run %d, not stopped after %g s of the drive"
                               % (n, FOLLOW), run)
            following = FOLLOWING.search(run.stdout)
            if command.split()[0] in FOLLOWED and (
                    not following or float(following.group(1)) >= FOLLOW):
                return failure(command, "run %d, --follow not counted from the command's start"
                               % n, run)
            print("ok (%.0f s, run %d): %s" % (took, n, command), flush=True)
            continue
        said = needed(run, entry.row)
        if said is None:
            return failure(command, "run %d" % n, run)
        print("needs %s (%.0f s, run %d): %s" % (said, took, n, command), flush=True)
        needs = said
    if errors:
        return "%s: the host logged ERROR:\n%s" % (command, "\n".join(errors[:20]))
    if needs is None:
        return None
    if runs[0][0].returncode != runs[1][0].returncode:
        return "%s: one run succeeded, the other said it needs %s" % (command, needs)
    if MEDIUM.search(needs) or ANOTHER_CLIENT in needs:
        return None
    options = HOST_OPTION.findall(needs)
    files = REQUEST_FILE.findall(needs)
    if not options and not files:
        return "%s: what it needs is nothing a host is started with: %s" % (command, needs)
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ)
        for variable in files:
            path = os.path.join(folder, variable.lower())
            open(path, "w").close()
            environment[variable] = path
        given = " ".join(options + ["%s=FILE" % v for v in files] +
                         ["`%s` beside" % server for server in entry.servers])
        runs, errors = twice(hosting, host, config, client, entry, options, environment,
                             entry.servers)
        for n, (run, took) in enumerate(runs, 1):
            if run.returncode != 0:
                return failure(command, "with %s, run %d" % (given, n), run)
            print("ok with %s (%.0f s, run %d): %s" % (given, took, n, command), flush=True)
        if errors:
            return "%s with %s: the host logged ERROR:\n%s" % (command, given,
                                                               "\n".join(errors[:20]))
    return None


def main():
    if sys.argv[1:2] == ["--list"]:
        for entry in table_rows(sys.argv[2]):
            print(entry.name)
        return
    host, config, client, readme = sys.argv[1:5]
    rows = table_rows(readme)
    if len(rows) < 40:
        raise SystemExit("the table has only %d commands" % len(rows))
    wanted = sys.argv[5:]
    unknown = set(wanted) - {entry.name for entry in rows}
    if unknown:
        raise SystemExit("no command of the table is named %s" % ", ".join(sorted(unknown)))
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import host_destination_memory as hosting  # (exits 77 without python3-websockets)
    failures = []
    folder = tempfile.TemporaryDirectory()
    for entry in rows:
        if wanted and entry.name not in wanted:
            continue
        # A folder the user names: one of the test's own.
        entry.command = entry.command.replace("FOLDER", os.path.join(folder.name, "update"))
        wrong = check(hosting, host, config, client, entry)
        if wrong:
            failures.append(wrong)
            sys.stderr.write("FAILED: %s\n" % wrong)
    if failures:
        raise SystemExit("%d commands failed:\n%s" % (len(failures), "\n".join(failures)))
    print("ran as written, twice on a host just started: %s"
          % (", ".join(wanted) if wanted else "every command of the table (%d)" % len(rows)))


if __name__ == "__main__":
    main()
