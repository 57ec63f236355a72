"""The base of an interface's controller: the manager-side interface with every slot served by
default, so that a controller overrides only what it serves.

- Every operation not overridden is logged as "ERROR: <Op> not implemented" (through the
  controller's logNotServed) and answered not processed: no caller waits for ever.
- Every attribute keeps its value and registrations in a comm::AttributeState (attribute<Name>()):
  a sign-in gets the current value at once, a sign-out is closed, a new value reaches every
  registration (setAttribute<Name>).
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
             '#include "comm/AttributeState.h"', "", "#include <string>", ""]
    parts = cpp.namespace_parts(module, MGR)
    lines += cpp.open_namespaces(parts)
    lines += ["",
              "class %s : public %s {" % (name, i.name),
              "public:"]
    for op in i.operations:
        lines.append("    void %s(Call<%sRecord> call) override { notServed(call, \"%s\"); }"
                     % (op.name, op.name, op.name))
    if i.attributes:
        lines.append("")
    for attr in i.attributes:
        lines.append("    void %s(Registration<%sRecord> registration) override {"
                     % (cpp.sign_in_name(attr), attr.name))
        lines.append("        m_%s.signIn(registration);" % attr.name)
        lines.append("    }")
        lines.append("    void %s(%sRecord* record) override { m_%s.signOut(record); }"
                     % (cpp.sign_out_name(attr), attr.name, attr.name))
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
    for attr in i.attributes:
        lines += ["",
                  "    qz::comm::AttributeState<%sRecord>& attribute%s() { return m_%s; }"
                  % (attr.name, attr.name, attr.name),
                  "    const qz::comm::AttributeState<%sRecord>& attribute%s() const {"
                  % (attr.name, attr.name),
                  "        return m_%s;" % attr.name,
                  "    }",
                  "    // Stores the value and hands it to every registration.",
                  "    void setAttribute%s(const %sRecord::status_type& value) {"
                  % (attr.name, attr.name),
                  "        m_%s.setValue(value);" % attr.name,
                  "    }"]
    if i.attributes:
        lines += ["", "private:"]
    for attr in i.attributes:
        lines.append("    qz::comm::AttributeState<%sRecord> m_%s;" % (attr.name, attr.name))
    lines += ["};", ""]
    lines += cpp.close_namespaces(parts)
    return lines
