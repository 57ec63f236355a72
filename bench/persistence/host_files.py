#!/usr/bin/python3
"""What huge or forged files in the persistency folder cost the shipped host (started as the
README's main command starts it: the shipped configuration, the folder in QZ_PERSISTENCY_DIR,
JSON on a free port), and what the folder's lock makes of files put in its place:

- sparse: every settings file of a folder the host wrote replaced by a sparse file of 1 GiB;
  the host started and brought up (the example client's `startup`, which has every controller
  read its settings): its resident peak and its resident size once up, the files set aside;
- stations: the charging stations' file replaced by a forged one with a valid digest holding
  3 million stations (75 MB), and one of 170,000 stations within the 4 MiB bound; the free-text
  history's file by one of 2 million entries within the bound: peak, resident size, time to
  come up, and whether the other settings files are byte for byte what they were after a stop
  ("nothing else lost");
- others (not among the default runs): the lists of the other holders, each forged within the
  bound as two million empty entries (route avoid areas and vehicle profiles, map avoid areas,
  tracking dots and POI categories, POI shortcuts and membership names, the VICS area history),
  and the lists inside one kept entry (a station's charging spots, a map avoid area's corners,
  a POI context's shortcuts); the lines saying what a read left out are counted;
- lock: a hard link to a file outside the folder in the lock file's place, and a lock file open
  to others (0644) on which another user's process (nobody, `flock -s`) holds a shared lock:
  whether the host comes up and the outside file is unchanged;
- hosts: three hosts started at once on one folder, ten times: the refusals, and whether each
  names the host that holds the folder.

    bench/persistence/host_files.py <qz_host> <qz_vorel.ini> <hmi_client.py>
    ONLY=sparse,lock bench/persistence/host_files.py ...     # some of them
    ONLY=others bench/persistence/host_files.py ...          # the other holders' lists
    ONLY=others SHAPES=station,corners bench/persistence/host_files.py ...  # some of them

Needs python3-websockets (exit 77 without it), root for the other user's lock, and util-linux's
flock and runuser. Figures are printed, nothing is checked.
"""

import glob
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "examples", "hmi-client", "tests"))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)

STATIONS = "ByteVector.DataVector-bl_mgr_evcsppoi_settings.User_0.persistency.bin"
HISTORY = "ByteVector.DataVector-freeTextSearchInputHistory.persistency.bin"
BOUND = 4 * 1024 * 1024


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key):
                return int(line.split()[1])
    return -1


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def field(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def container(value):
    """A settings file as the stores write it: the value and its MD5 digest."""
    return field(1, value) + field(2, hashlib.md5(value).hexdigest().encode())


def listed(entry, count, budget):
    """`count` entries (field 1 of the root), fewer when they would take more than `budget`."""
    parts = []
    size = 0
    for n in range(1, count + 1):
        part = field(1, entry(n))
        if size + len(part) > budget:
            break
        parts.append(part)
        size += len(part)
    return b"".join(parts)


def stations(count, budget=1 << 40):
    """EvCsPPoiControllerSettings with stations of an id, a name and a position on the earth."""
    return listed(lambda n: b"\x08" + varint(n) + b"\x12\x03STA" + b"\x21" + struct.pack("<d", 48.1) +
                  b"\x29" + struct.pack("<d", 11.5), count, budget)


def history(count, budget=1 << 40):
    """FreeTextInputHistory with entries of a text, a count and a time."""
    return listed(lambda n: field(1, b"h%d" % n) + b"\x10\x01\x18" + varint(n), count, budget)


def command(host, config, folder):
    return lambda port: [host, "--config+=" + config, "--interface.json_port=%d" % port]


def up(host, config, client, folder, log):
    """The host started on the folder and brought up by the client; (process, seconds it took)."""
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=folder)
    started = time.monotonic()
    process, port = hosting.start_host(command(host, config, folder), log, environment, seconds=120)
    run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        hosting.kill_host(process, log)
        raise SystemExit("startup failed: " + run.stderr[-2000:])
    return process, time.monotonic() - started


def written_folder(host, config, client):
    """A folder with every settings file a host writes (one start, startup and stop)."""
    folder = tempfile.mkdtemp(prefix="qz-files-")
    with tempfile.TemporaryFile(mode="w+") as log:
        process, _ = up(host, config, client, folder, log)
        hosting.stop_host(process, log)
    return folder


def digests(folder, leave_out=()):
    return {os.path.basename(p): hashlib.md5(open(p, "rb").read()).hexdigest()
            for p in glob.glob(os.path.join(folder, "*.persistency.bin"))
            if os.path.basename(p) not in leave_out}


def measured_start(host, config, client, folder, label):
    with tempfile.TemporaryFile(mode="w+") as log:
        started = time.monotonic()
        try:
            process, seconds = up(host, config, client, folder, log)
        except SystemExit as failed:
            print("%s: did not come up (%s) in %.0f s" % (label, failed, time.monotonic() - started),
                  flush=True)
            return
        time.sleep(1)
        peak, resident = status_kb(process.pid, "VmHWM:"), status_kb(process.pid, "VmRSS:")
        text = hosting.read_log(log)
        hosting.stop_host(process, log)
    aside = len(glob.glob(os.path.join(folder, "*.bad*")))
    print("%s: up in %.1f s, resident peak %d MB, resident once up %d MB, %d file(s) set aside, "
          "%d 'too large' line(s), %d 'read in part' line(s)" % (
              label, seconds, peak // 1024, resident // 1024, aside,
              text.count("is too large to be a settings file"), text.count("read in part")),
          flush=True)


def sparse(host, config, client):
    folder = written_folder(host, config, client)
    names = glob.glob(os.path.join(folder, "*.persistency.bin"))
    for name in names:
        with open(name, "r+b") as f:
            f.truncate(1 << 30)
    measured_start(host, config, client, folder, "%d settings files as 1 GiB sparse files" % len(names))
    shutil.rmtree(folder)


def forged(host, config, client, name, value, label):
    folder = written_folder(host, config, client)
    before = digests(folder, leave_out=(name,))
    with open(os.path.join(folder, name), "wb") as f:
        f.write(container(value))
    counted = value.count(b"\x12\x03STA") or value.count(b"\x10\x01\x18")
    measured_start(host, config, client, folder, label + " (%.1f MB%s)" % (
        len(value) / 1e6, ", %d entries" % counted if counted else ""))
    after = digests(folder, leave_out=(name,))
    print("  the %d other settings files after a stop: %s" % (
        len(before), "unchanged" if before == after else "CHANGED: %s" % sorted(
            k for k in before if before[k] != after.get(k))), flush=True)
    shutil.rmtree(folder)


def key_file(key):
    return "ByteVector.DataVector-%s.User_0.persistency.bin" % key


def others(host, config, client):
    entries = (BOUND - 64) // 2 - 16

    def nested(outer, inner):
        return field(outer, bytes([inner << 3 | 2, 0]) * entries)

    shapes = [
        ("route avoid areas", "bl_mgr_route_settings", nested(1, 1)),
        ("route vehicle profiles", "bl_mgr_route_settings", nested(3, 2)),
        ("map avoid areas", "bl_mgr_map_settings", nested(10, 1)),
        ("map tracking dots", "bl_mgr_map_settings", nested(8, 3)),
        ("map POI categories (packed)", "bl_mgr_map_settings", field(3, field(1, b"\x01" * (2 * entries)))),
        ("POI context shortcuts", "bl_mgr_poi_settings", nested(1, 1)),
        ("POI membership names", "bl_mgr_poi_settings", nested(2, 5)),
        ("VICS area history", "bl_mgr_vics_settings", b"\x7a\x00" * entries),
        # One kept entry whose own list is forged: a station's charging spots, a map avoid
        # area's corners, a POI context's shortcuts.
        ("charging spots of a station", "bl_mgr_evcsppoi_settings", field(1, b"\x08\x01" + b"\x42\x00" * entries)),
        ("corners of a map avoid area", "bl_mgr_map_settings", field(10, field(1, b"\x4a\x00" * entries))),
        ("shortcuts of a POI context", "bl_mgr_poi_settings", field(1, field(1, field(2, b"\x0a\x00" * entries)))),
    ]
    picked = [word for word in os.environ.get("SHAPES", "").split(",") if word]
    for label, key, value in shapes:
        if picked and not any(word in label for word in picked):
            continue
        forged(host, config, client, key_file(key), value, "forged %s within the bound" % label)


def start_refused_or_up(host, config, folder, log):
    environment = dict(os.environ, QZ_PERSISTENCY_DIR=folder)
    arguments = hosting.with_service_ports(
        [host, "--config+=" + config, "--interface.json_port=%d" % hosting.free_port()])
    return subprocess.Popen(arguments, stdout=log, stderr=subprocess.STDOUT, env=environment)


def wait_started(process, log, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        if "qz_host: BL started" in hosting.read_log(log):
            return True
        time.sleep(0.05)
    return False


def lock(host, config):
    outside_dir = tempfile.mkdtemp(prefix="qz-outside-")
    outside = os.path.join(outside_dir, "precious")
    with open(outside, "w") as f:
        f.write("precious\n")
    folder = tempfile.mkdtemp(prefix="qz-lock-")
    os.link(outside, os.path.join(folder, "qz_bl.lock"))
    with tempfile.TemporaryFile(mode="w+") as log:
        process = start_refused_or_up(host, config, folder, log)
        came_up = wait_started(process, log)
        status = process.poll()
        text = hosting.read_log(log)
        if process.poll() is None:
            hosting.stop_host(process, log)
    print("hard link to an outside file: %s; the outside file %s" % (
        "came up" if came_up else "exited %s: %s" % (status, text.strip().splitlines()[-1:]),
        "unchanged" if open(outside).read() == "precious\n" else "CHANGED to %r" % open(outside).read()),
        flush=True)
    shutil.rmtree(folder)
    shutil.rmtree(outside_dir)

    # Another user's shared lock on a lock file others may open, in a folder others may enter.
    folder = tempfile.mkdtemp(prefix="qz-lock-")
    os.chmod(folder, 0o755)
    path = os.path.join(folder, "qz_bl.lock")
    with open(path, "w") as f:
        f.write("99999\n")
    os.chmod(path, 0o644)
    other = subprocess.Popen(["runuser", "-u", "nobody", "--", "flock", "-s", path, "sleep", "120"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    time.sleep(0.5)
    with tempfile.TemporaryFile(mode="w+") as log:
        started = time.monotonic()
        process = start_refused_or_up(host, config, folder, log)
        came_up = wait_started(process, log)
        status = process.poll()
        text = hosting.read_log(log)
        if process.poll() is None:
            hosting.stop_host(process, log)
    refusal = [l for l in text.splitlines() if "not started" in l]
    print("another user's shared lock on a 0644 lock file: %s (%.1f s)" % (
        "came up" if came_up else "exited %s: %s" % (status, refusal[-1:] or text.splitlines()[-1:]),
        time.monotonic() - started), flush=True)
    os.killpg(other.pid, signal.SIGKILL)
    other.wait()
    shutil.rmtree(folder)


def hosts(host, config, rounds=10):
    refusals = named_holder = named_other = unknown = 0
    for _ in range(rounds):
        folder = tempfile.mkdtemp(prefix="qz-three-")
        logs = [tempfile.TemporaryFile(mode="w+") for _ in range(3)]
        processes = [start_refused_or_up(host, config, folder, log) for log in logs]
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            done = [p.poll() is not None or "qz_host: BL started" in hosting.read_log(l)
                    for p, l in zip(processes, logs)]
            if all(done):
                break
            time.sleep(0.05)
        running = {p.pid for p in processes if p.poll() is None}
        for process, log in zip(processes, logs):
            if process.poll() is None:
                continue
            text = hosting.read_log(log)
            for line in text.splitlines():
                if "is in use by" not in line or not line.startswith("qz_bl:"):
                    continue
                refusals += 1
                match = re.search(r"the host of process (\d+)", line)
                if not match:
                    unknown += 1
                elif int(match.group(1)) in running:
                    named_holder += 1
                else:
                    named_other += 1
        for process, log in zip(processes, logs):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=30)
            log.close()
        shutil.rmtree(folder)
    print("three hosts at once, %d times: %d refusals; %d name the host holding the folder, %d "
          "another process, %d no process" % (rounds, refusals, named_holder, named_other, unknown),
          flush=True)


def main():
    host, config, client = sys.argv[1:4]
    only = os.environ.get("ONLY", "sparse,stations,lock,hosts").split(",")
    if "sparse" in only:
        sparse(host, config, client)
    if "stations" in only:
        forged(host, config, client, STATIONS, stations(3000000), "3,000,000 forged stations")
        within = BOUND - 64
        forged(host, config, client, STATIONS, stations(1 << 30, within), "forged stations within the bound")
        if os.environ.get("HISTORY", "1") == "1":
            forged(host, config, client, HISTORY, history(1 << 30, within),
                   "forged search history within the bound")
    if "others" in only:
        others(host, config, client)
    if "lock" in only:
        lock(host, config)
    if "hosts" in only:
        hosts(host, config)


if __name__ == "__main__":
    main()
