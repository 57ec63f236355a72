"""What each kind of output holds, and writing it (formatted when clang-format is at hand)."""

import os
import posixpath
import re
import shutil
import subprocess

from . import controller, cpp, facade, fcallcpp, interface, jsonconv, jsonws, proxy, records, testing
from .cpp import MGR, SDK
from .model import DescriptionError

KINDS = ("records", "fcallcpp", "facade", "testing", "jsonconv", "jsonws", "proxy", "controller")


def outputs(module, kind):
    """{relative path: text} of one kind of output of a module."""
    if kind == "records":
        files = {
            cpp.header(module, "sdk"): side_header(module, SDK),
            cpp.header(module, "mgr"): side_header(module, MGR),
            cpp.header(module, "convert"): records.convert_header(module),
        }
        files.update(cpp.split_source("idl/src/%s.cpp" % module.id, records.module_source(
            module, interface.mgr_interface_equality(module) if module.interface else [])))
    elif kind == "fcallcpp":
        if not module.interface:
            raise DescriptionError("%s: declares no interface, so it has no in-process adaptor"
                                   % module.path)
        files = {"idl/fcallcpp/%sProvider.h" % module.id: fcallcpp.provider_header(module)}
        files.update(fcallcpp.provider_files(module))
    elif kind == "facade":
        if not module.interface:
            raise DescriptionError("%s: declares no interface, so it has no facade" % module.path)
        files = {facade.header_path(module): facade.header(module)}
        # Every answer and delivery instantiates the facade's machinery: a few dozen a source.
        files.update(cpp.split_source(facade.source_path(module), facade.source(module),
                                      cpp.SPLIT_LINES * cpp.UNIT, 30 * cpp.UNIT,
                                      rows=facade.cost))
    elif kind == "testing":
        files = {cpp.header(module, "testing"): testing.header(module)}
        files.update(cpp.split_source(
            "idl/src/%sTesting.cpp" % module.id, testing.source(module), cpp.SPLIT_LINES, 100,
            lambda first: testing.WIRING_GROUP * 6 if "Wiring::add" in first else 1))
    elif kind == "jsonconv":
        files = {jsonconv.header_path(module): jsonconv.header(module)}
        files.update(cpp.split_source(jsonconv.source_path(module), jsonconv.source(module),
                                      cpp.SPLIT_LINES, jsonconv.SPLIT_GROUPS))
    elif kind == "jsonws":
        files = jsonws.files(module)
    elif kind == "proxy":
        if not module.interface:
            raise DescriptionError("%s: declares no interface, so it has no proxy" % module.path)
        files = {proxy.header_path(module): proxy.header(module)}
        if module.interface.proxy_guard:
            files[proxy.proxy_path(module)] = proxy.proxy_header(module)
    elif kind == "controller":
        if not module.interface:
            raise DescriptionError("%s: declares no interface, so it has no controller base"
                                   % module.path)
        files = {controller.header_path(module): controller.header(module)}
    else:
        raise DescriptionError("unknown kind '%s' (one of %s)" % (kind, ", ".join(KINDS)))
    return {path: "\n".join(lines).rstrip() + "\n" for path, lines in files.items()}


def side_header(module, side):
    i = module.interface
    if i:
        interface.check_parameter_names(module)
    what = "manager-side" if side == MGR else "client-side"
    lines = [cpp.source_header_line(module), "#pragma once", ""]
    summary = module.summary.strip()
    if summary:
        lines += ["// " + l if l else "//" for l in summary.splitlines()]
    lines.append("// The %s form (%s)." % (what, cpp.namespace(module, side)))
    lines.append("")
    needed = set()
    if i:
        for op in i.operations:
            cpp.field_needs(op.arguments + op.results + (op.error or []), needed)
        for attr in i.attributes:
            cpp.field_needs(attr.status, needed)
    lines += ["#include <%s>" % h for h in cpp.std_includes(module.types, needed)]
    if i and side == MGR:
        lines.append('#include "qzgen/Tags.h"')
    if i and side == SDK:
        lines.append('#include "qzgen/ClientObject.h"')
    lines.append('#include "qzgen/Fields.h"')
    if side == MGR and any(t.sdk_only for t in module.types):
        # Client-side-only records are named by the manager side as they are.
        lines.append('#include "%s"' % cpp.header(module, "sdk"))
    lines += ['#include "%s"' % cpp.header(m, side) for m in module.imports]
    lines.append("")
    # Each collection opens as one nested namespace; the package's own only for the interface.
    lines += records.declare_types(module, side)
    if i:
        parts = cpp.namespace_parts(module, side)
        lines += cpp.open_namespace(parts) + [""]
        lines += interface.mgr_interface(module) if side == MGR else interface.sdk_interface(module)
        lines += cpp.close_namespace(parts)
    return lines


def find_clang_format(explicit=None):
    if explicit:
        return explicit if os.path.exists(explicit) else None
    return shutil.which("clang-format")


STYLE = ("{BasedOnStyle: Google, IndentWidth: 4, ColumnLimit: 100, AccessModifierOffset: -4, "
         "AllowShortFunctionsOnASingleLine: Inline, DerivePointerAlignment: false, "
         "PointerAlignment: Left, SortIncludes: false, IncludeBlocks: Preserve, "
         "FixNamespaceComments: false, MaxEmptyLinesToKeep: 1}")


# The sources of the in-process provider and facade are glue, one generic call per definition:
# a short definition stands on one line there.
ONE_LINE_DEFINITIONS = re.compile(r"^idl/src/.*(?<!Json)(Provider|Facade)(_[0-9]+)?\.cpp$")


def formatted(path, text, clang_format):
    """The text run through clang-format when it is available; unchanged otherwise."""
    if not clang_format:
        return text
    style = STYLE
    if ONE_LINE_DEFINITIONS.match(path):
        style = style.replace("AllowShortFunctionsOnASingleLine: Inline",
                              "AllowShortFunctionsOnASingleLine: All")
    try:
        done = subprocess.run([clang_format, "--style=" + style, "--assume-filename=" + path],
                              input=text.encode("utf-8"), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=120, check=False)
    except (OSError, subprocess.SubprocessError):
        return text
    if done.returncode != 0 or not done.stdout:
        return text
    return done.stdout.decode("utf-8")


def write(out_dir, files, clang_format=None):
    """Writes the files below out_dir; a file whose text is unchanged keeps its time stamp, so
    that what includes it is not rebuilt. Returns the paths written."""
    written = []
    for relative, text in sorted(files.items()):
        text = formatted(relative, text, clang_format)
        path = os.path.join(out_dir, relative)
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(path), exist_ok=True)
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temporary, path)
        written.append(relative)
    return written


_PART = re.compile(r"^(.+)_([1-9][0-9]*)\.cpp$")


def _origin(text):
    """The generated file's opening comment, its words only (clang-format may wrap it)."""
    return " ".join(text.replace("//", " ").split())


def remove_stale_parts(out_dir, files):
    """Deletes the parts of a cut source (`Foo_<n>.cpp` beside `Foo.cpp`, n from 2) that an
    earlier run wrote and these outputs no longer hold, as when the source shrank. Only files
    whose opening comment names the same description as the outputs' are touched. Returns the
    paths deleted, relative to out_dir."""
    removed = []
    for relative in sorted(files):
        part = _PART.match(posixpath.basename(relative))
        if not relative.endswith(".cpp") or (part and posixpath.join(
                posixpath.dirname(relative), part.group(1) + ".cpp") in files):
            continue  # not a source, or a part itself
        lines = files[relative].splitlines()
        if not lines:
            continue
        origin = _origin(lines[0])
        folder = posixpath.dirname(relative)
        stem = posixpath.basename(relative)[:-len(".cpp")]
        try:
            names = os.listdir(os.path.join(out_dir, folder))
        except OSError:
            continue
        for name in sorted(names):
            found = _PART.match(name)
            candidate = posixpath.join(folder, name)
            if not found or found.group(1) != stem or int(found.group(2)) < 2 or candidate in files:
                continue
            path = os.path.join(out_dir, candidate)
            try:
                with open(path, encoding="utf-8") as f:
                    head = f.read(len(lines[0]) * 2 + 16)
            except (OSError, UnicodeDecodeError):
                continue
            if not _origin(head).startswith(origin):
                continue
            os.remove(path)
            removed.append(candidate)
    return removed
