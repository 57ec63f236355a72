"""The base of an interface's controller: the manager-side interface with every slot served by
default, so that a controller overrides only what it serves.

- Every operation not overridden is logged as "ERROR: <Op> not implemented" (through the
  controller's logNotServed) and answered not processed: no caller waits for ever.
- Every attribute keeps its value and registrations in a comm::AttributeState (attribute<Name>()):
  a sign-in gets the current value at once (none before its first value), a sign-out is closed,
  a new value reaches every registration (setAttribute<Name>).
- An attribute described with "state": "none" keeps no value and never answers a sign-in; the
  registration is held until its sign-out closes it.
"""

from . import cpp
from .cpp import MGR


def header_path(module):
    return "idl/controller/%sControllerBase.h" % module.id


def header(module):
    i = module.interface
    name = i.name + "ControllerBase"
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// The base of a controller serving %s: unserved operations are logged and" % i.name,
             "// answered not processed; every attribute's state is kept here.", "",
             '#include "%s"' % cpp.header(module, "mgr"),
             '#include "comm/AttributeState.h"',
             '#include "qzgen/Slots.h"', "", "#include <string>", ""]
    parts = cpp.namespace_parts(module, MGR)
    lines += ["namespace %s {" % "::".join(parts),
              "",
              "class %s : public %s {" % (name, i.name),
              "public:"]
    # One line per slot (qzgen/Slots.h); each attribute's macro also declares its accessors
    # attribute<Name>() and setAttribute<Name>(value), protected, and its state, private.
    lines += ["    QZ_GEN_NOT_SERVED(%s);" % op.name for op in i.operations]
    lines += ["",
              "protected:",
              "    %s() = default;" % name,
              "    ~%s() = default;" % name,
              "",
              "    // The controller's log line for an operation it does not serve.",
              "    virtual void logNotServed(const char* line) = 0;",
              "",
              "    template <class Record>",
              "    void notServed(Call<Record>& call, const char* operation) {",
              "        const std::string line = std::string(\"ERROR: \") + operation + \" not implemented\";",
              "        logNotServed(line.c_str());",
              "        call.complete(Record::STATUS_NOT_PROCESSED);",
              "    }"]
    if i.attributes:
        lines.append("")
    lines += ["    QZ_GEN_%s(%s, %s);" % ("NO_ATTRIBUTE_STATE" if attr.stateless else "ATTRIBUTE_STATE",
                                          attr.name, cpp.capitalised(attr.name))
              for attr in i.attributes]
    lines += ["};", "", "}  // namespace %s" % "::".join(parts)]
    return lines
