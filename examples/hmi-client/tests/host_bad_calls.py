#!/usr/bin/python3
"""Bad calls to every operation of every interface the host serves over JSON, as a careless or
hostile local client sends them, against the shipped host (stand-in engine, a persistency
folder of its own). The operations and their argument records are read from the interface
descriptions below idl/ (the manifest's JSON-served entries), not from a list of this script.

Per operation: no "args" (where it has arguments), arguments of the wrong kind (a number, an
array, a text), each argument field of the wrong kind, each number field out of its range,
each enumeration field with a name it does not have, each text field over 100 kB, each text
field holding a lone surrogate escape (not UTF-8 once decoded) and, in a binary frame, the raw
bytes ff fe. Every call must get exactly one answer; where the answer is certain it is checked:
unreadable arguments are InvalidArguments, the binary frame that is no UTF-8 MalformedMessage.
Afterwards the host is alive and answers, and its resident memory stayed bounded. The figures
(calls, answers by kind) are printed.

    host_bad_calls.py <qz_host> <qz_vorel.ini> <hmi_client.py>

Exit status 0 on success, 77 when python3-websockets is missing (the test is then skipped).
"""

import asyncio
import collections
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(TOP, "tools", "ifacegen"))
import host_destination_memory as hosting  # noqa: E402  (exits 77 without python3-websockets)
import websockets  # noqa: E402
from ifacegen import model  # noqa: E402

IDL = os.path.join(TOP, "idl")
LONG_TEXT = "x" * 100_000
LONE_SURROGATE = "Bad\udc80Name"  # json.dumps writes it as the escape \udc80
# Requests in flight at once: the server holds a client back past its own bound anyway.
WINDOW = 64
ANSWER_BOUND = 60  # seconds for every answer to come
# The host's resident memory may grow by this much over the calls (some 40 MB after its
# start); the long texts, 100 kB each and some 20 MB together, are gone once answered.
MEMORY_GROWTH_BOUND_KB = 64 * 1024
# A host built with AddressSanitizer keeps freed memory in its quarantine (256 MB by default)
# before it reuses it, so its resident memory grows by that much more.
if "ASAN_OPTIONS" in os.environ:
    MEMORY_GROWTH_BOUND_KB += 256 * 1024


def served_interfaces():
    """(wire interface name, component, operations) of every interface the host serves: the
    framework interfaces ("jsonfacade") have a provider only with a framework side attached."""
    with open(os.path.join(IDL, "served-interfaces.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    loader = model.Loader(IDL)
    out = []
    for entry in manifest["served"]:
        deploy = entry.get("deploy", [])
        if not entry.get("json") or "jsonws" not in deploy or "jsonfacade" in deploy:
            continue
        interface = loader.load(entry["interface"]).interface
        out.append((interface.json_name, interface.component, interface.operations))
    return out


def sample(type_ref, field=None):
    """A value the JSON reader takes for the type (the smallest one)."""
    if type_ref.is_primitive():
        if type_ref.name == "bool":
            return False
        if type_ref.name == "string":
            # The rules on texts (dialable numbers) take a digit.
            return "1" if field is not None and field.accept else ""
        return 0
    if type_ref.is_vector() or type_ref.is_map():
        return []
    declared = type_ref.declared
    if type_ref.is_enum():
        return declared.json_name(declared.values[0][0])
    if type_ref.is_record():
        return record_sample(declared.fields)
    alternative = declared.alternatives[0]
    return {alternative.json_key: sample(alternative.type, alternative)}


def record_sample(fields):
    return {f.json_key: sample(f.type, f) for f in fields}


def field_paths(fields, depth=0):
    """(path of keys and indexes, field) of every field, nested records, vector elements and
    variant alternatives included, with the sample the path lies in; depth-bounded."""
    for f in fields:
        yield [f.json_key], f, None
        if depth >= 3:
            continue
        for inner, nested, made in type_paths(f.type, depth + 1):
            yield [f.json_key] + inner, nested, made


def type_paths(type_ref, depth):
    """Paths into a value of the type; a vector is reached through a one-element sample."""
    if type_ref.is_vector():
        for inner, f, made in type_paths(type_ref.element, depth):
            yield [0] + inner, f, ("vector", type_ref, made)
        if type_ref.element.is_primitive() or type_ref.element.is_enum():
            yield [0], None, ("vector-element", type_ref, None)
    elif type_ref.is_record():
        for path, f, made in field_paths(type_ref.declared.fields, depth):
            yield path, f, made
    elif type_ref.is_variant():
        for a in type_ref.declared.alternatives[:1]:
            yield [a.json_key], a, None


def with_value(fields, path, value):
    """The record sample with the value at the path (vectors on the way get one element)."""
    root = record_sample(fields)
    node = root
    types = {f.json_key: f for f in fields}
    for i, key in enumerate(path):
        last = i == len(path) - 1
        if isinstance(node, list):
            if not node:
                node.append(sample(element_type))
            if last:
                node[0] = value
                return root
            node, current = node[0], element_type
        else:
            current_field = types[key]
            current = current_field.type
            if last:
                node[key] = value
                return root
            node = node[key]
        # Step into the next container.
        if current.is_vector():
            element_type = current.element
            if current.element.is_record():
                types = {f.json_key: f for f in current.element.declared.fields}
            elif current.element.is_variant():
                types = {a.json_key: a for a in current.element.declared.alternatives}
        elif current.is_record():
            types = {f.json_key: f for f in current.declared.fields}
        elif current.is_variant():
            types = {a.json_key: a for a in current.declared.alternatives}
    return root


def wrong_kind(type_ref):
    """A JSON value of another kind than the type's."""
    if type_ref.is_primitive():
        return 5 if type_ref.name in ("string", "bool") else "5"
    if type_ref.is_vector() or type_ref.is_map():
        return {}
    if type_ref.is_enum():
        return 5
    return "5"


def out_of_range(type_ref):
    if not type_ref.is_primitive():
        return []
    bounds = model.INTEGER_RANGES.get(type_ref.name)
    if bounds:
        return [bounds[0] - 1, bounds[1] + 1, 0.5]
    if type_ref.name in ("float", "double"):
        return [1e300 if type_ref.name == "float" else "NaN"]
    return []


def calls_of(operation):
    """(what, args, expected answer or None, binary) of the bad calls of one operation."""
    fields = operation.arguments
    out = []
    if fields:
        out.append(("no args", None, "InvalidArguments", False))
    for bad in (5, [1], "args"):
        out.append(("args of the wrong kind", bad, "InvalidArguments", False))
    for path, f, _ in field_paths(fields):
        if f is None:
            continue
        out.append(("a field of the wrong kind", with_value(fields, path, wrong_kind(f.type)),
                    "InvalidArguments", False))
        for number in out_of_range(f.type):
            # Beyond 64 bits the number is read as a real, which the reader may round into
            # the range; a real's range is not checked.
            certain = f.type.name not in ("i64", "u64", "float", "double") or number == 0.5
            out.append(("a number out of range", with_value(fields, path, number),
                        "InvalidArguments" if certain else None, False))
        if f.type.is_enum():
            out.append(("an enumerator it does not have",
                        with_value(fields, path, "NO_SUCH_ENUMERATOR"), "InvalidArguments", False))
        if f.type.is_primitive() and f.type.name == "string":
            out.append(("a text over 100 kB", with_value(fields, path, LONG_TEXT), None, False))
            out.append(("a lone surrogate", with_value(fields, path, LONE_SURROGATE),
                        "InvalidArguments", False))
            out.append(("raw bytes ff fe", with_value(fields, path, "Bad\x00\x01Name"),
                        "MalformedMessage", True))
    return out


def encode(message, binary):
    text = json.dumps(message)
    if not binary:
        return text
    # The marker written for the raw bytes: \u0000\u0001 in the text becomes ff fe.
    return text.replace("\\u0000\\u0001", "\udcff\udcfe").encode("utf-8", "surrogateescape")


def resident_kb(pid, key="VmRSS"):
    with open("/proc/%d/status" % pid, encoding="ascii") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


async def run_binary(port, calls, answers):
    """The binary frames, one at a time on a connection of their own: a text that is not JSON
    has no token to answer with, so each answer belongs to the frame sent last."""
    async with websockets.connect("ws://127.0.0.1:%d/" % port, max_size=None,
                                  ping_interval=None) as ws:
        for token, (_, _, _, message, binary) in enumerate(calls):
            if not binary:
                continue
            await ws.send(encode(dict(message, token=token), binary))
            try:
                answers[token].append(json.loads(await asyncio.wait_for(ws.recv(), 20)))
            except asyncio.TimeoutError:
                return
        try:
            extra = await asyncio.wait_for(ws.recv(), 0.5)
            answers["extra"].append(json.loads(extra))
        except asyncio.TimeoutError:
            pass


async def run_calls(port, calls):
    """Sends every call, WINDOW at a time, and collects the answers by token."""
    answers = collections.defaultdict(list)
    await run_binary(port, calls, answers)
    texts = sum(1 for c in calls if not c[4])
    done = asyncio.Event()
    window = asyncio.Semaphore(WINDOW)
    async with websockets.connect("ws://127.0.0.1:%d/" % port, max_size=None,
                                  ping_interval=None) as ws:
        async def receive():
            async for text in ws:
                message = json.loads(text)
                token = message.get("token")
                if message.get("type") not in ("result", "error"):
                    continue
                if not isinstance(token, int) or calls[token][4]:
                    answers["extra"].append(message)
                    continue
                if not answers[token]:
                    window.release()
                    texts_answered.append(token)
                answers[token].append(message)
                if len(texts_answered) == texts:
                    done.set()

        texts_answered = []
        receiver = asyncio.ensure_future(receive())
        try:
            for token, (_, _, _, message, binary) in enumerate(calls):
                if binary:
                    continue
                await asyncio.wait_for(window.acquire(), ANSWER_BOUND)
                await ws.send(encode(dict(message, token=token), binary))
            await asyncio.wait_for(done.wait(), ANSWER_BOUND)
        except asyncio.TimeoutError:
            pass  # the calls without their one answer are reported
        # A second answer to any call would come right behind the first.
        await asyncio.sleep(0.5)
        receiver.cancel()
        # The host still answers a plain call.
        await ws.send(json.dumps({"type": "request", "component": "PelliumBL",
                                  "method": "com.quellor.navigation.Lifecycle.GetVersion",
                                  "token": "alive"}))
        alive = json.loads(await asyncio.wait_for(ws.recv(), 20))
    return answers, alive


def main():
    host, config, client = sys.argv[1:4]
    calls = []
    interfaces = served_interfaces()
    for name, component, operations in interfaces:
        for operation in operations:
            method = "%s.%s" % (name, operation.name)
            for what, args, expected, binary in calls_of(operation):
                message = {"type": "request", "component": component, "method": method}
                if args is not None:
                    message["args"] = args
                calls.append((method, what, expected, message, binary))
    operations = sum(len(o) for _, _, o in interfaces)

    with hosting.running_host(host, config) as (process, port, log):
        # The system is brought up first, so that the calls that read reach the controllers.
        run = subprocess.run([sys.executable, client, "--port", str(port), "startup"],
                             timeout=60, capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit("the host did not start up: %s" % (run.stdout + run.stderr))
        before = resident_kb(process.pid)
        began = time.monotonic()
        answers, alive = asyncio.run(run_calls(port, calls))
        took = time.monotonic() - began
        after = resident_kb(process.pid)
        peak = resident_kb(process.pid, "VmHWM")
        failures = []
        kinds = collections.Counter()
        for token, (method, what, expected, _, _) in enumerate(calls):
            got = answers.get(token, [])
            if len(got) != 1:
                failures.append("%s, %s: %d answers" % (method, what, len(got)))
                continue
            answer = got[0]
            kind = answer.get("builtinError") or answer["type"]
            kinds[kind] += 1
            if expected and kind != expected:
                failures.append("%s, %s: %s, not %s" % (method, what, kind, expected))
        for extra in answers.get("extra", []):
            failures.append("an answer to no call: %s" % json.dumps(extra)[:200])
        if process.poll() is not None:
            failures.append("the host ended with %s" % process.returncode)
        if alive.get("type") != "result" or alive.get("token") != "alive":
            failures.append("the host did not answer GetVersion after the calls: %s" % alive)
        if after - before > MEMORY_GROWTH_BOUND_KB:
            failures.append("resident memory grew from %d kB to %d kB" % (before, after))
        print("%d interfaces, %d operations: %d calls in %.1f s, %d answered once" % (
            len(interfaces), operations, len(calls), took,
            sum(1 for t in range(len(calls)) if len(answers.get(t, [])) == 1)))
        print("answers by kind: " + ", ".join(
            "%s %d" % (k, n) for k, n in sorted(kinds.items(), key=lambda e: -e[1])))
        print("resident memory: %d kB before, %d kB after, peak %d kB" % (before, after, peak))
        if failures:
            for line in failures[:40]:
                print(line)
            raise SystemExit("%d of %d bad calls were not answered as they must be"
                             % (len(failures), len(calls)))
    print("ok")


if __name__ == "__main__":
    main()
