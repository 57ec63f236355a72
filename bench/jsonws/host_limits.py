#!/usr/bin/python3
"""What three kinds of local peer cost the shipped host (the host started as the README's main
command starts it, JSON on a free port), beside a client that calls GetVersion in a closed loop:

- big texts: `peers` peers (16 unless told) each send requests of 2.4 MB (GetVersion with args of
  1.19 million values, within "json_max_values") back to back and read their answers; the
  client's p50 / p99 / slowest over `seconds` and the host's resident peak;
- names: with the framework side on, a peer answers the host's GetAvailableInterfaces with
  80,000 names (0.8 MB); the client's slowest wait meanwhile and how long the answer took;
- descriptors: the host's descriptors lowered to 1024 (prlimit) and 2,000 TCP connections that
  never send a handshake; the host's CPU over 4 s with them, the WARN lines it wrote, and a new
  client's GetVersion once they are closed;
- cut: with the framework side on, 120 peers each answer GetAvailableInterfaces with 4,096 names
  of their own at the same moment, and 2 s later all are cut at once (reset); the client's
  slowest wait while they offer and once they are cut;
- refused: 2,000 handshakes from a page whose Origin is not allowed, then (idle time 1 s) 2,000
  peers past their handshake that never answer the closing frame; the lines the log grew by with
  each;
- leave: `peers` big-text peers send for `seconds` (10 unless told), then all close their sockets
  at once; the host's CPU in the 15 s after, how long it stayed busy, and a new client's
  GetVersion once they left.

    bench/jsonws/host_limits.py <qz_host> <qz_vorel.ini> [peers [seconds]]
    ONLY=names,descriptors bench/jsonws/host_limits.py ...     # some of them
    ONLY=big RUNS=10 bench/jsonws/host_limits.py ...           # the big texts ten times
    ONLY=leave RUNS=3 bench/jsonws/host_limits.py ... 16 10    # big-text peers that leave
    TIMES=1 ONLY=cut bench/jsonws/host_limits.py ...           # with the moments (monotonic)

(The moments are those of `perf record -k mono` beside it.)

Needs python3-websockets (exit 77 without it) and root for prlimit on the host. Figures are
printed, nothing is checked.
"""

import asyncio
import json
import os
import resource
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "examples", "hmi-client", "tests"))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
import websockets  # noqa: E402

# The GetVersion request, the raw peer and the /proc reading of the host's peer benchmark.
from host_peers import GET_VERSION, handshake, status_kb  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))] if ordered else 0.0


async def probe(uri, done, waits):
    """Closed-loop GetVersion calls until `done`; each wait in `waits` (seconds)."""
    async with websockets.connect(uri, ping_interval=None) as client:
        token = 0
        while not done.is_set():
            token += 1
            sent = time.monotonic()
            await client.send(json.dumps(dict(GET_VERSION, token=token)))
            await client.recv()
            waits.append(time.monotonic() - sent)


def big_text_frame(values=1190000):
    payload = (json.dumps(dict(GET_VERSION, token=1))[:-1] + ',"args":[' +
               ",".join(["0"] * values) + "]}").encode()
    # Masked with the key 0: the payload as it is.
    return b"\x81\xff" + len(payload).to_bytes(8, "big") + b"\0\0\0\0" + payload


def big_text_peer(port, frame, stop):
    """Sends the frame back to back and reads whatever comes, until `stop` is set."""
    import selectors
    while not stop[0]:
        try:
            peer = handshake(port, refused=OSError)
        except OSError:
            time.sleep(0.01)
            continue
        peer.setblocking(False)
        selector = selectors.DefaultSelector()
        selector.register(peer, selectors.EVENT_READ | selectors.EVENT_WRITE)
        offset = 0
        try:
            while not stop[0]:
                for _, events in selector.select(0.05):
                    if events & selectors.EVENT_READ:
                        if not peer.recv(65536):
                            raise OSError("closed")
                    if events & selectors.EVENT_WRITE:
                        try:
                            offset = (offset + peer.send(frame[offset:offset + (1 << 20)])) % len(frame)
                        except BlockingIOError:
                            pass
        except OSError:
            pass
        finally:
            selector.close()
            peer.close()


class Probe:
    """Closed-loop GetVersion calls on a thread of their own (so that what the peers do here does
    not count as the host's), each call's start and wait kept; the host's own requests to this
    connection (the framework side asks every peer) are passed over."""

    def __init__(self, port):
        import threading
        self.calls = []  # (start, wait), monotonic seconds
        self.stop = threading.Event()
        self.ready = threading.Event()
        self.thread = threading.Thread(target=lambda: asyncio.run(self.run(port)))
        self.thread.start()
        self.ready.wait(30)

    async def run(self, port):
        async with websockets.connect("ws://127.0.0.1:%d/" % port, ping_interval=None) as client:
            token = 0
            self.ready.set()
            while not self.stop.is_set():
                token += 1
                sent = time.monotonic()
                await client.send(json.dumps(dict(GET_VERSION, token=token)))
                while True:
                    answer = json.loads(await client.recv())
                    if answer.get("token") == token and answer.get("type") != "request":
                        break
                self.calls.append((sent, time.monotonic() - sent))

    def finish(self):
        self.stop.set()
        self.thread.join()

    def slowest(self, begin, end):
        """The slowest wait of the calls that were under way at some time within [begin, end)."""
        return max([wait for start, wait in self.calls if start < end and start + wait >= begin],
                   default=0.0)

    def waits(self, begin, end):
        return [wait for start, wait in self.calls if begin <= start < end]


def big_texts(pid, port, peers, seconds):
    import threading
    frame = big_text_frame()
    stop = [False]
    before = status_kb(pid, "VmRSS:")
    with open("/proc/%d/clear_refs" % pid, "w") as refs:
        refs.write("5")
    threads = [threading.Thread(target=big_text_peer, args=(port, frame, stop)) for _ in range(peers)]
    for thread in threads:
        thread.start()
    time.sleep(1)

    async def measure():
        done = asyncio.Event()
        waits = []
        prober = asyncio.ensure_future(probe("ws://127.0.0.1:%d/" % port, done, waits))
        await asyncio.sleep(seconds)
        done.set()
        await prober
        return waits

    waits = asyncio.run(measure())
    peak = status_kb(pid, "VmHWM:")
    stop[0] = True
    for thread in threads:
        thread.join()
    print("big texts: %d peers sending %.1f MB texts; the client's GetVersion p50 %.2f ms, p99 "
          "%.2f ms, slowest %.1f ms (%d calls in %d s); host resident %d MB before, peak %d MB"
          % (peers, len(frame) / 1e6, percentile(waits, 0.5) * 1e3, percentile(waits, 0.99) * 1e3,
             max(waits) * 1e3, len(waits), seconds, before // 1024, peak // 1024))


def leaving(pid, port, peers, seconds):
    import threading
    frame = big_text_frame()
    stop = [False]
    threads = [threading.Thread(target=big_text_peer, args=(port, frame, stop)) for _ in range(peers)]
    for thread in threads:
        thread.start()
    time.sleep(seconds)
    sending = cpu_seconds(pid)
    stop[0] = True
    for thread in threads:
        thread.join()  # each closes its socket as it ends
    left = time.monotonic()
    after = cpu_seconds(pid)
    busy_until = left
    last = after
    # Busy: more than a tenth of a core over a half second.
    while time.monotonic() - left < 15:
        time.sleep(0.5)
        now = cpu_seconds(pid)
        if now - last > 0.05:
            busy_until = time.monotonic()
        last = now
    used = last - after
    started = time.monotonic()

    async def served():
        async with websockets.connect("ws://127.0.0.1:%d/" % port, ping_interval=None,
                                      open_timeout=30) as client:
            await client.send(json.dumps(dict(GET_VERSION, token=1)))
            await client.recv()

    asyncio.run(served())
    print("leave: %d big-text peers sent %.1f MB texts for %d s and left; host CPU %.2f s in the "
          "15 s after (%.2f s while they closed), busy until %.1f s after; a new client served "
          "in %.3f s" % (peers, len(frame) / 1e6, seconds, used, after - sending, busy_until - left,
                         time.monotonic() - started))


async def names(port, count=80000):
    uri = "ws://127.0.0.1:%d/" % port
    done = asyncio.Event()
    waits = []
    prober = asyncio.ensure_future(probe(uri, done, waits))
    await asyncio.sleep(0.5)
    async with websockets.connect(uri, ping_interval=None, max_size=None) as peer:
        while True:
            message = json.loads(await peer.recv())
            if message.get("method", "").endswith("GetAvailableInterfaces"):
                break
        listed = ["If%d" % i for i in range(count)]
        answer = {"type": "result", "component": "", "method": message["method"],
                  "token": message["token"],
                  "args": {"list": [{"component": "PelliumBL", "interfaces": listed}]}}
        text = json.dumps(answer)
        started = time.monotonic()
        await peer.send(text)
        await asyncio.sleep(2)
        done.set()
        await prober
    print("names: a peer offering %d names (%.1f MB); the client's slowest wait %.1f ms, p99 "
          "%.2f ms (%d calls)"
          % (count, len(text) / 1e6, max(waits) * 1e3, percentile(waits, 0.99) * 1e3, len(waits)))


async def framework_peers(port, peers, names):
    """`peers` framework-side peers past their handshake, each with the host's
    GetAvailableInterfaces request in hand and its answer ready; (peer, answer) pairs."""
    async def one(index):
        peer = await websockets.connect("ws://127.0.0.1:%d/" % port, ping_interval=None,
                                        max_size=None, open_timeout=60)
        while True:
            message = json.loads(await peer.recv())
            if message.get("method", "").endswith("GetAvailableInterfaces"):
                break
        listed = ["Peer%d.If%d" % (index, i) for i in range(names)]
        answer = {"type": "result", "component": "", "method": message["method"],
                  "token": message["token"],
                  "args": {"list": [{"component": "PelliumBL", "interfaces": listed}]}}
        return peer, json.dumps(answer)

    return await asyncio.gather(*(one(i) for i in range(peers)))


def cut_at_once(port, peers=120, names=4096):
    probe = Probe(port)

    async def offer_and_cut():
        opened = await framework_peers(port, peers, names)
        await asyncio.sleep(0.5)
        offered = time.monotonic()
        await asyncio.gather(*(peer.send(text) for peer, text in opened))
        await asyncio.sleep(2)
        cut = time.monotonic()
        for peer, _ in opened:
            # A reset, not a closing handshake: the host learns of every one at once.
            raw = peer.transport.get_extra_info("socket")
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
            peer.transport.abort()
        await asyncio.sleep(2)
        return offered, cut, time.monotonic()

    offered, cut, end = asyncio.run(offer_and_cut())
    probe.finish()
    if os.environ.get("TIMES"):
        print("offered at %.3f, cut at %.3f, until %.3f (monotonic)" % (offered, cut, end))
    quiet = probe.waits(0, offered)
    print("cut: %d framework peers of %d names each; the client's slowest wait while they offer "
          "%.1f ms, once they are cut %.1f ms (p99 %.2f ms quiet, %d calls in all)"
          % (peers, names, probe.slowest(offered, cut) * 1e3, probe.slowest(cut, end) * 1e3,
             percentile(quiet, 0.99) * 1e3, len(probe.calls)))


def log_lines(log):
    return hosting.read_log(log).count("\n")


def refused_origins(port, log, count=2000):
    before = log_lines(log)
    request = ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               "Sec-WebSocket-Version: 13\r\nOrigin: http://page.example\r\n\r\n").encode()
    refused = 0
    started = time.monotonic()
    for _ in range(count):
        with socket.create_connection(("127.0.0.1", port)) as s:
            s.sendall(request)
            if s.recv(4096).startswith(b"HTTP/1.1 403"):
                refused += 1
    seconds = time.monotonic() - started
    time.sleep(1)
    print("refused: %d handshakes from a page not allowed (%d refused in %.1f s); the log grew by "
          "%d lines" % (count, refused, seconds, log_lines(log) - before))


def unanswered_closes(port, log, count=2000):
    """`count` peers past their handshake that read nothing and never answer the closing frame
    the host sends them when their idle time is over (1 s here)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 512)), hard))
    before = log_lines(log)
    sockets = []
    for _ in range(count):
        sockets.append(handshake(port, refused=OSError))
    time.sleep(4)
    for s in sockets:
        s.close()
    time.sleep(1)
    print("unanswered closes: %d peers that never answer the closing frame; the log grew by %d "
          "lines" % (count, log_lines(log) - before))


def descriptors(pid, port, log, count=2000):
    subprocess.run(["prlimit", "--pid", str(pid), "--nofile=1024:1024"], check=True)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 512)), hard))
    sockets = []
    held = 0
    # A hundred at a time, so that the kernel's queue of the listening socket takes them.
    for i in range(count):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        sockets.append(s)
        if i % 100 == 99:
            time.sleep(0.05)
    cpu = cpu_seconds(pid)
    for _ in range(8):
        time.sleep(0.5)
        held = max(held, len(os.listdir("/proc/%d/fd" % pid)))
    used = cpu_seconds(pid) - cpu
    text = hosting.read_log(log)
    warned = text.count("cannot accept JSON peers")
    for s in sockets:
        s.close()
    started = time.monotonic()

    async def served():
        async with websockets.connect("ws://127.0.0.1:%d/" % port, ping_interval=None,
                                      open_timeout=30) as client:
            await client.send(json.dumps(dict(GET_VERSION, token=1)))
            await client.recv()

    asyncio.run(served())
    print("descriptors: %d idle TCP connections at 1024 descriptors (at most %d open in the host); host "
          "CPU %.2f s in 4 s, %d WARN line(s); a new client served %.2f s after they closed"
          % (count, held, used, warned, time.monotonic() - started))


def main():
    host, config = sys.argv[1:3]
    only = os.environ.get("ONLY", "big,names,descriptors,cut,refused,leave").split(",")
    runs = int(os.environ.get("RUNS", "1"))
    peers = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    for _ in range(runs if "big" in only else 0):
        with hosting.running_host(host, config) as (process, port, _):
            big_texts(process.pid, port, peers, seconds)
    for _ in range(runs if "leave" in only else 0):
        with hosting.running_host(host, config) as (process, port, _):
            leaving(process.pid, port, peers, int(sys.argv[4]) if len(sys.argv) > 4 else 10)
    if "names" in only:
        with hosting.running_host(host, config, ["--interface.json_framework_side=true"]) as \
                (process, port, _):
            asyncio.run(names(port))
    if "descriptors" in only:
        with hosting.running_host(host, config) as (process, port, log):
            descriptors(process.pid, port, log)
    if "cut" in only:
        with hosting.running_host(host, config, ["--interface.json_framework_side=true"]) as \
                (process, port, _):
            cut_at_once(port)
    if "refused" in only:
        with hosting.running_host(host, config, ["--interface.json_idle_timeout_ms=1000",
                                                 "--interface.json_max_connections=2100"]) as \
                (process, port, log):
            subprocess.run(["prlimit", "--pid", str(process.pid), "--nofile=4096:4096"],
                           check=True)
            refused_origins(port, log)
            unanswered_closes(port, log)


if __name__ == "__main__":
    main()
