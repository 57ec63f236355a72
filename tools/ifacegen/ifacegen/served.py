"""The manifest of served interfaces (idl/served-interfaces.json): one entry per interface that
the BL serves or reaches through a facade. It drives the CMake targets and link lists, the
registration tables of main/src/qz_bl (a generated header of X-macro tables) and the rows of the
deploy script. The format is described in tools/ifacegen/README.md, "Served interfaces"."""

import json
import re

from .model import DescriptionError

MODULE_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
ADAPTORS = ("fcallcpp", "jsonws", "jsonfacade")
HEADER_PATH = "idl/served/ServedInterfaces.h"
# The deployment reads it from the configuration as it reads the script.
PEER_SERVED_ENABLED = "${interface.json_framework_side}"


def is_module_name(stem):
    """A description's file name is a module name; other files below idl/ (the manifest) are
    not descriptions."""
    return bool(MODULE_NAME.match(stem))


class Entry:
    def __init__(self, module, role, json_adaptor, deploy, proxy, controller, facade=False):
        self.module = module
        self.facade = facade  # a served interface that also gets its in-process facade
        self.json_adaptor = json_adaptor
        self.role = role  # "facade" or "provider"
        self.deploy = deploy  # adaptor kinds whose managers the default deploy script starts
        self.proxy = proxy  # the description's proxy: None, "pass", "ready" or "forwarding"
        self.controller = controller  # None or the controller slot's name

    @property
    def name(self):
        return self.module.interface.name

    @property
    def group(self):
        return self.module.group

    @property
    def json(self):
        return self.role == "provider" and self.json_adaptor

    def kinds(self):
        """The generated kinds whose libraries the entry gets."""
        if self.role == "facade":
            # A host service the BL also serves itself gets the proxy it publishes.
            return ["records", "facade", "fcallcpp", "testing"] + (["proxy"] if self.proxy else [])
        kinds = ["records", "fcallcpp", "testing"]
        if self.facade:
            kinds.insert(1, "facade")
        if self.json:
            kinds += ["jsonconv", "jsonws"]
        if self.proxy:
            kinds.append("proxy")
        if self.controller:
            kinds.append("controller")
        return kinds

    def instances(self):
        """The deploy script's instance names of the entry, in deploy order."""
        names = []
        if self.role == "facade":
            names.append("FCallCppFacade" + self.name)
        if "fcallcpp" in self.deploy and self.role == "provider":
            names.append("FCallCppProvider" + self.name)
        if "jsonws" in self.deploy:
            names.append("JsonWsProvider" + self.name)
        if "jsonfacade" in self.deploy:
            names.append("JsonWsFacade" + self.name)
        return names

    @property
    def json_facade(self):
        """A peer may serve the interface: its JSON facade manager is registered and deployed."""
        return self.json and "jsonfacade" in self.deploy

    @property
    def enabled(self):
        """The "Enabled" text of the entry's deploy rows, None for always. Only a peer serves
        an interface with a JSON facade, and only with the framework side on: without it its
        managers would have nothing to bind and each start would report their desires missing."""
        return PEER_SERVED_ENABLED if self.json_facade else None


class Manifest:
    def __init__(self, path, facades, providers):
        self.path = path
        self.facades = facades
        self.providers = providers

    def entries(self):
        return self.facades + self.providers

    def instances(self):
        """Deploy rows: every facade first, then every provider's in-process manager, then the
        JSON providers, then the JSON facades of interfaces a peer serves, each group in
        manifest order (the order the managers come up in)."""
        rows = [n for e in self.facades for n in e.instances()]
        rows += ["FCallCppProvider" + e.name for e in self.providers if "fcallcpp" in e.deploy]
        rows += ["JsonWsProvider" + e.name for e in self.providers if "jsonws" in e.deploy]
        rows += ["JsonWsFacade" + e.name for e in self.providers if e.json_facade]
        return rows

    def rows(self):
        """The deploy rows as (instance name, "Enabled" text or None)."""
        enabled = {n: e.enabled for e in self.entries() for n in e.instances()}
        return [(n, enabled.get(n)) for n in self.instances()]


def _fail(path, where, message):
    raise DescriptionError("%s: %s: %s" % (path, where, message))


def load(path, root, modules):
    """The manifest at path; modules maps module ids to loaded modules of the root."""
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        raise DescriptionError("%s: %s" % (path, e))
    if not isinstance(data, dict):
        _fail(path, "top", "expected an object")
    unknown = set(data) - {"summary", "facades", "served"}
    if unknown:
        _fail(path, "top", "unknown key(s) %s" % ", ".join(sorted(unknown)))
    seen = set()

    def entry(raw, role, where):
        if not isinstance(raw, dict):
            _fail(path, where, "expected an object")
        allowed = {"interface", "summary"}
        if role == "provider":
            allowed |= {"json", "deploy", "controller", "facade"}
        unknown = set(raw) - allowed
        if unknown:
            _fail(path, where, "unknown key(s) %s" % ", ".join(sorted(unknown)))
        module_id = raw.get("interface")
        module = modules.get(module_id)
        if module is None:
            _fail(path, where, "no loadable description '%s' below the root" % module_id)
        if module.interface is None:
            _fail(path, where, "'%s' declares no interface" % module_id)
        if module_id in seen:
            _fail(path, where, "'%s' is listed twice" % module_id)
        seen.add(module_id)
        json_adaptor = raw.get("json", False)
        if not isinstance(json_adaptor, bool):
            _fail(path, where, "'json' must be true or false")
        deploy = raw.get("deploy", ["fcallcpp"] if role == "facade" else [])
        if not isinstance(deploy, list) or any(d not in ADAPTORS for d in deploy):
            _fail(path, where, "'deploy' must list adaptor kinds of %s" % ", ".join(ADAPTORS))
        if "jsonws" in deploy and not json_adaptor:
            _fail(path, where, "deploys a JSON provider without 'json': true")
        if "jsonfacade" in deploy and (role != "provider" or not json_adaptor):
            _fail(path, where, "deploys a JSON facade without 'json': true")
        proxy = module.interface.proxy_guard or (
            "forwarding" if getattr(module.interface, "has_proxy", False) else None)
        controller = raw.get("controller")
        if controller is not None and (not isinstance(controller, str) or
                                       not MODULE_NAME.match(controller)):
            _fail(path, where, "'controller' must be a class name")
        facade = raw.get("facade", False)
        if not isinstance(facade, bool):
            _fail(path, where, "'facade' must be true or false")
        return Entry(module, role, json_adaptor, deploy, proxy, controller, facade)

    facades = [entry(r, "facade", "facades[%d]" % i)
               for i, r in enumerate(_list(data, "facades", path))]
    providers = [entry(r, "provider", "served[%d]" % i)
                 for i, r in enumerate(_list(data, "served", path))]
    return Manifest(path, facades, providers)


def _list(data, key, path):
    value = data.get(key, [])
    if not isinstance(value, list):
        _fail(path, key, "expected a list")
    return value


def _cmake(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$")


def cmake_lines(manifest, prefix):
    """CMake variables: <prefix>_SERVED the module ids in manifest order, and per module
    <prefix>_SERVED_<module>_KINDS, _ROLE, _NAME; <prefix>_DEPLOY_ROWS."""
    ident = lambda text: "".join(c if c.isalnum() else "_" for c in text)
    lines = ["set(%s_MANIFEST %s)" % (prefix, _cmake(manifest.path)),
             "set(%s_SERVED %s)" % (prefix, _cmake(";".join(e.module.id for e in manifest.entries())))]
    for e in manifest.entries():
        key = "%s_SERVED_%s" % (prefix, ident(e.module.id))
        lines.append("set(%s_NAME %s)" % (key, _cmake(e.name)))
        lines.append("set(%s_ROLE %s)" % (key, e.role))
        lines.append("set(%s_KINDS %s)" % (key, _cmake(";".join(e.kinds()))))
    lines.append("set(%s_DEPLOY_ROWS %s)" % (prefix, _cmake(";".join(manifest.instances()))))
    return lines


def header(manifest):
    """The registration tables of the library entry (main/src/qz_bl)."""
    lines = ["// Generated from %s by tools/ifacegen; do not edit." % "idl/served-interfaces.json",
             "// Not #pragma once: a file may include it again for another group of headers.",
             "#ifndef QZ_BL_SERVED_TABLES", "#define QZ_BL_SERVED_TABLES", "",
             "// X-macro tables of the served interfaces and host-service facades, in manifest order:",
             "//   QZ_BL_FCALLCPP_FACADES(X)   X(<If>)",
             "//   QZ_BL_FCALLCPP_PROVIDERS(X) X(<If>, <group>)",
             "//   QZ_BL_JSONWS_PROVIDERS(X)   X(<If>, <group>, \"<JSON name>\")",
             "//   QZ_BL_JSONWS_FACADES(X)     X(<If>, <group>, \"<JSON name>\") (served by a peer)",
             "// and the headers of their adaptors (QZ_BL_SERVED_FCALLCPP, QZ_BL_SERVED_JSONWS).", ""]

    def table(name, rows):
        if not rows:
            return ["#define %s(X)" % name]
        return ["#define %s(X) \\" % name] + ["    %s \\" % r for r in rows[:-1]] + ["    " + rows[-1]]

    lines += table("QZ_BL_FCALLCPP_FACADES", ["X(%s)" % e.name for e in manifest.facades])
    lines += table("QZ_BL_FCALLCPP_PROVIDERS",
                   ["X(%s, %s)" % (e.name, e.group) for e in manifest.providers])
    lines += table("QZ_BL_JSONWS_PROVIDERS",
                   ['X(%s, %s, "%s")' % (e.name, e.group, e.module.interface.json_name)
                    for e in manifest.providers if e.json])
    lines += table("QZ_BL_JSONWS_FACADES",
                   ['X(%s, %s, "%s")' % (e.name, e.group, e.module.interface.json_name)
                    for e in manifest.providers if e.json_facade])
    lines += ["#endif", "",
              "#if defined(QZ_BL_SERVED_FCALLCPP) && !defined(QZ_BL_SERVED_FCALLCPP_INCLUDED)",
              "#define QZ_BL_SERVED_FCALLCPP_INCLUDED"]
    lines += ['#include "idl/fcallcpp/%sFacade.h"' % e.module.id for e in manifest.facades]
    lines += ['#include "idl/fcallcpp/%sProvider.h"' % e.module.id for e in manifest.providers]
    lines += ["#endif",
              "#if defined(QZ_BL_SERVED_JSONWS) && !defined(QZ_BL_SERVED_JSONWS_INCLUDED)",
              "#define QZ_BL_SERVED_JSONWS_INCLUDED"]
    lines += ['#include "idl/jsonws/%sProvider.h"' % e.module.id
              for e in manifest.providers if e.json]
    lines += ["#endif", ""]
    return "\n".join(lines)


DEPLOY_ROW = re.compile(r'^(\s*)\{\s*"Name"\s*:\s*"((?:FCallCppFacade|FCallCppProvider|JsonWsProvider|JsonWsFacade)'
                        r'[A-Za-z0-9_]*)"\s*(?:,\s*"Enabled"\s*:\s*"([^"]*)"\s*)?\}(,?)\s*$')


def deploy_rows(text):
    """The adaptor rows of a deploy script's text: [(line index, instance name)]."""
    rows = []
    for index, line in enumerate(text.splitlines()):
        m = DEPLOY_ROW.match(line)
        if m:
            rows.append((index, m.group(2)))
    return rows


def deploy_row_texts(text):
    """The adaptor rows of a deploy script's text: [(instance name, "Enabled" text or None)]."""
    return [(m.group(2), m.group(3)) for m in map(DEPLOY_ROW.match, text.splitlines()) if m]


def _row(indent, name, enabled):
    if enabled is None:
        return '%s{ "Name": "%s" },' % (indent, name)
    return '%s{ "Name": "%s", "Enabled": "%s" },' % (indent, name, enabled)


def updated_deploy(text, manifest):
    """The deploy script's text with its adaptor rows replaced by the manifest's, where the
    first of them stood; None when it has none to replace."""
    rows = deploy_rows(text)
    if not rows:
        return None
    lines = text.splitlines()
    first = rows[0][0]
    indent = DEPLOY_ROW.match(lines[first]).group(1)
    keep = [l for i, l in enumerate(lines) if i not in {r[0] for r in rows}]
    fresh = [_row(indent, name, enabled) for name, enabled in manifest.rows()]
    at = first - sum(1 for r in rows if r[0] < first)
    # The last row of the list has no comma.
    if fresh and (at >= len(keep) or keep[at].lstrip().startswith("]")):
        fresh[-1] = fresh[-1].rstrip(",")
    return "\n".join(keep[:at] + fresh + keep[at:]) + "\n"
