"""Test support generated per module: printers and sample values of every record on both sides,
and for an interface module a recording fake server, a recording listener and the wiring
table that walks every operation and attribute through a client object."""

from . import cpp
from .cpp import MGR, SDK
from .model import Enum, Record


# Wiring cases per filling function.
WIRING_GROUP = 8


def _groups(items):
    return (len(items) + WIRING_GROUP - 1) // WIRING_GROUP


# ---- per module ----

# Records print and sample through their field tables and enumerations through their name
# tables (qzgen/TestSupport.h); these name the generic functions beside the records, where
# argument-dependent lookup and tests find them.
RECORD_USING = ["using ::qz::gen::printValue, ::qz::gen::fillSample;"]


def declarations(module, side):
    """One line per type (qzgen/TestSupport.h), in its collection's namespace."""
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        name = "::".join(cpp.namespace_parts(module, side) + collection.split("::"))
        lines.append("namespace %s {" % name)
        if any(isinstance(declared, Record) for declared in types):
            lines += RECORD_USING
        for declared in types:
            if isinstance(declared, Enum):
                lines.append("QZ_GEN_PRINTS_ENUM(%s);" % declared.name)
            elif isinstance(declared, Record):
                lines.append("QZ_GEN_PRINTS_RECORD(%s);" % declared.name)
            else:
                lines.append("QZ_GEN_PRINTS_VARIANT(%s);" % declared.name)
        lines.append("}  // namespace %s" % name)
    return lines


def enum_table_name(declared):
    return "k%s_%s" % (declared.collection.replace("::", "_"), declared.name)


def enum_tables(module):
    """The names and values of every enumeration of the module, one table for both sides,
    its entries packed into lines of at most 100 columns (clang-format would give each its
    own line)."""
    lines = []
    for declared in module.types:
        if isinstance(declared, Enum) and declared.values:
            line = "const ::qz::gen::EnumText %s[] = {" % enum_table_name(declared)
            entries = ['{%s, "%s"}' % (cpp.integer_literal(v, declared.underlying), n)
                       for n, v in declared.values]
            for k, entry in enumerate(entries):
                entry += "};" if k == len(entries) - 1 else ","
                if len(line) + 1 + len(entry) > 100:
                    lines.append(line)
                    line = "    " + entry
                else:
                    line += ("" if line.endswith("{") else " ") + entry
            lines.append(line)
    if lines:
        lines = ["// clang-format off"] + lines + ["// clang-format on"]
    return lines


def definitions(module, side):
    """The printers and samples of the enumerations (on their tables) and variants."""
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        body = []
        for declared in types:
            if isinstance(declared, Enum):
                if declared.values:
                    body.append("QZ_GEN_ENUM_SUPPORT(%s, %s);" % (declared.name, enum_table_name(declared)))
                else:
                    body.append("QZ_GEN_EMPTY_ENUM_SUPPORT(%s);" % declared.name)
            elif not isinstance(declared, Record):
                body.append("QZ_GEN_VARIANT_SUPPORT(%s);" % declared.name)
        if body:
            name = "::".join(cpp.namespace_parts(module, side) + collection.split("::"))
            lines += ["namespace %s {" % name] + body + ["}  // namespace %s" % name, ""]
    return lines


def nested_records(interface):
    out = []
    for op in interface.operations:
        out.append((op.name + "Arg", op.arguments))
        out.append((op.name + "Res", op.results))
        if op.error is not None:
            out.append((op.name + "Err", op.error))
    for attr in interface.attributes:
        out.append((attr.name + "Status", attr.status))
    return out


def header(module):
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// Test support: printers and sample values of every record of this module on both",
             "// sides (the samples of the two sides convert into each other).", "",
             '#include "%s"' % cpp.header(module, "convert")]
    lines += ['#include "%s"' % cpp.header(m, "testing") for m in module.imports]
    i = module.interface
    if i:
        lines += ['#include "fcallcpp/testing/FakeHost.h"',
                  '#include "fcallcpp/testing/FakeServer.h"',
                  '#include "fcallcpp/testing/RecordingListener.h"', "", "#include <functional>",
                  "#include <string>", "#include <vector>"]
    lines += ["", '#include "qzgen/TestSupport.h"']
    if i:
        lines.append('#include "qzgen/Wiring.h"')
    lines += ["", "#include <ostream>", ""]
    for side in (SDK, MGR):
        lines += declarations(module, side)
        if side == MGR and i:
            name = "::".join(cpp.namespace_parts(module, side))
            lines.append("namespace %s {" % name)
            lines += RECORD_USING
            for op in i.operations:
                lines.append("QZ_GEN_PRINTS_CALL(%s, %s);" % (i.name, op.name))
                if op.error is not None:
                    lines.append("QZ_GEN_PRINTS_RECORD(%s::%sErr);" % (i.name, op.name))
            for attr in i.attributes:
                lines.append("QZ_GEN_PRINTS_RECORD(%s::%sStatus);" % (i.name, attr.name))
            lines.append("}  // namespace %s" % name)
        lines.append("")
    if i:
        lines += interface_declarations(module)
    return lines


def _short(count):
    """Whether a slot's parameters are few enough for the one-line macros (qzgen/Parameters.h)."""
    return count <= MAX_PARAMETERS


# The longest parameter list the macros of qzgen/Parameters.h spell out.
MAX_PARAMETERS = 16


def interface_declarations(module):
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    name = "::".join(cpp.testing_namespace_parts(module))
    lines = ["namespace %s {" % name]
    # One line per slot: qzgen/Slots.h and qzgen/Wiring.h.
    lines += [
        "",
        "// Serves %s for tests: records every call, sign-in and sign-out in arrival order and" % i.name,
        "// lets the test answer calls, push values and end subscriptions.",
        "class %sFakeServer : public %s, public ::qz::iface::adaptor::fcallcpp::testing::FakeServer {"
        % (i.name, mgr),
        "public:",
    ]
    lines += ["    QZ_GEN_FAKE_OPERATION(%s);" % op.name for op in i.operations]
    lines += ["    QZ_GEN_FAKE_ATTRIBUTE(%s, %s);" % (attr.name, cpp.capitalised(attr.name))
              for attr in i.attributes]
    lines += ["};", ""]
    lines += fake_host_declaration(module)
    lines += ["// Writes down every callback with its arguments.",
              "class %sRecordingListener : public %s::IListener," % (i.name, sdk),
              "                            public ::qz::iface::adaptor::fcallcpp::testing::RecordingListener {",
              "public:"]
    from .interface import result_parameters, error_parameters, parameters
    for op in i.operations:
        base = cpp.callback_name(op.name)
        if _short(len(op.results)) and _short(len(op.error or [])):
            lines.append("    QZ_GEN_LISTENER_OPERATION(%s, %s, %d, %d);"
                         % (base, i.result_suffix, len(op.results), len(op.error or [])))
        else:
            lines.append("    void %s(%s) override;" % (base + i.result_suffix, result_parameters(op, SDK)))
            lines.append("    void %sError(%s) override;" % (base, error_parameters(op, SDK)))
            lines.append("    void %sNotProcessed(void* callerToken) override;" % base)
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        fields = attr.listener_fields()
        if _short(len(fields)):
            lines.append("    QZ_GEN_LISTENER_ATTRIBUTE(%s, %s, %s, %d);"
                         % (base, i.value_suffix, i.cancelled_suffix, len(fields)))
        else:
            lines.append("    void %s(%s) override;" % (base + i.value_suffix, parameters(fields, SDK)))
            lines.append("    void %s%s() override;" % (base, i.cancelled_suffix))
    lines += ["    QZ_GEN_LISTENER_AVAILABILITY(%s);" % sdk,
              "};", "",
              "// One row per operation and per attribute, in declaration order (qzgen/Wiring.h).",
              "struct %sWiring : ::qz::gen::Wiring<%s, %sFakeServer> {" % (i.name, sdk, i.name),
              "    static std::vector<OperationCase> operations();",
              "    static std::vector<AttributeCase> attributes();",
              ""]
    # The cases are filled in groups, so that a large table spreads over several files.
    groups = ["    static void addOperations%d(std::vector<OperationCase>& cases);" % g
              for g in range(_groups(i.operations))]
    groups += ["    static void addAttributes%d(std::vector<AttributeCase>& cases);" % g
               for g in range(_groups(i.attributes))]
    if groups:
        lines += ["private:"] + groups
    lines += ["};", "", "}  // namespace %s" % name]
    return lines


def source(module):
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % cpp.header(module, "testing"), ""]
    tables = enum_tables(module)
    if tables:
        lines += ["namespace {"] + tables + ["}  // namespace", ""]
    for side in (SDK, MGR):
        lines += definitions(module, side)
    i = module.interface
    if i:
        lines += interface_definitions(module)
    return lines


def argument_names(fields):
    """The names of a parameter list as qz::gen::printArguments takes them: comma separated,
    a sensitive one marked with a leading '*'."""
    return '"%s"' % ",".join(("*" if f.sensitive else "") + f.name for f in fields)


def _printed(fields):
    """The expression printing the parameters named after the fields."""
    if not fields:
        return "std::string()"
    return "::qz::gen::printArguments(%s)" % ", ".join([argument_names(fields)] + [f.name for f in fields])


def interface_definitions(module):
    i = module.interface
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    name = "::".join(cpp.testing_namespace_parts(module))
    from .interface import result_parameters, error_parameters, parameters
    listener = i.name + "RecordingListener"
    lines = ["namespace %s {" % name, ""]

    def callback(name, params, fields, token):
        return ["void %s::%s(%s) {" % (listener, name, params),
                '    record("%s", %s, %s);' % (name, "callerToken" if token else "nullptr", _printed(fields)),
                "}"]

    # One line per operation and attribute (qzgen/Wiring.h), written out when too long.
    lines.append("using Listener = %s;" % listener)
    for op in i.operations:
        base = cpp.callback_name(op.name)
        error = op.error or []
        if _short(len(op.results)) and _short(len(error)):
            lines.append("QZ_GEN_RECORD_OPERATION(Listener, %s, %s, %d, %s, %d, %s);"
                         % (base, i.result_suffix, len(op.results), argument_names(op.results),
                            len(error), argument_names(error)))
            continue
        lines += callback(base + i.result_suffix, result_parameters(op, SDK), op.results, True)
        lines += callback(base + "Error", error_parameters(op, SDK), error, True)
        lines += callback(base + "NotProcessed", "void* callerToken", [], True)
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        fields = attr.listener_fields()
        if _short(len(fields)):
            lines.append("QZ_GEN_RECORD_ATTRIBUTE(Listener, %s, %s, %s, %d, %s);"
                         % (base, i.value_suffix, i.cancelled_suffix, len(fields),
                            argument_names(fields)))
            continue
        lines += callback(base + i.value_suffix, parameters(fields, SDK), fields, False)
        lines += callback(base + i.cancelled_suffix, "", [], False)
    lines += ["QZ_GEN_RECORD_AVAILABILITY(Listener, %s);" % sdk, ""]
    lines += fake_host_definitions(module)
    # The wiring table: one row per operation and attribute, built by qzgen/Wiring.h.
    aliases = ["    using Mgr = %s;" % mgr, "    using Sdk = %s;" % sdk,
               '    const ::qz::gen::ListenerNames names{"%s", "%s", "%s"};'
               % (i.result_suffix, i.value_suffix, i.cancelled_suffix)]
    lines.append("std::vector<%sWiring::OperationCase> %sWiring::operations() {" % (i.name, i.name))
    lines.append("    std::vector<OperationCase> cases;")
    lines += ["    addOperations%d(cases);" % g for g in range(_groups(i.operations))]
    lines += ["    return cases;", "}", ""]
    for k, op in enumerate(i.operations):
        if k % WIRING_GROUP == 0:
            if k:
                lines += ["}", ""]
            lines.append("void %sWiring::addOperations%d(std::vector<OperationCase>& cases) {"
                         % (i.name, k // WIRING_GROUP))
            lines += aliases
        base = cpp.callback_name(op.name)
        lines.append("    QZ_GEN_WIRE_OPERATION(%s, %s, %s, %s);"
                     % (op.name, base + i.result_suffix, argument_names(op.arguments),
                        argument_names(op.results)))
    if i.operations:
        lines += ["}", ""]
    lines.append("std::vector<%sWiring::AttributeCase> %sWiring::attributes() {" % (i.name, i.name))
    lines.append("    std::vector<AttributeCase> cases;")
    lines += ["    addAttributes%d(cases);" % g for g in range(_groups(i.attributes))]
    lines += ["    return cases;", "}", ""]
    for j, attr in enumerate(i.attributes):
        if j % WIRING_GROUP == 0:
            if j:
                lines += ["}", ""]
            lines.append("void %sWiring::addAttributes%d(std::vector<AttributeCase>& cases) {"
                         % (i.name, j // WIRING_GROUP))
            lines += aliases
        lines.append("    QZ_GEN_WIRE_ATTRIBUTE(%s, %s, %s, %s, %s);"
                     % (attr.name, cpp.capitalised(attr.name), i.value_suffix,
                        "true" if attr.status_record is not None else "false",
                        argument_names(attr.listener_fields())))
    if i.attributes:
        lines += ["}", ""]
    lines.append("}  // namespace %s" % name)
    return lines


# ---- fake host service ----

def fake_host_declaration(module):
    i = module.interface
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    from .interface import parameters
    lines = ["// Implements %s as a host service would, for tests of its facade: writes down every" % i.name,
             "// operation and subscription; the test answers through listener().",
             "class %sFakeHost : public %s," % (i.name, sdk),
             "                   public ::qz::iface::adaptor::fcallcpp::testing::FakeHost<%s::IListener> {"
             % sdk,
             "public:"]
    for op in i.operations:
        if _short(len(op.arguments)):
            lines.append("    QZ_GEN_HOST_OPERATION(%s, %s, %d);" % (i.name, op.name, len(op.arguments)))
        else:
            lines.append("    void %s(%s) override;"
                         % (op.name, parameters(op.arguments, SDK, extra_after=["void* callerToken"])))
    for attr in i.attributes:
        lines.append("    QZ_GEN_HOST_ATTRIBUTE(%s);" % cpp.capitalised(attr.name))
    lines += ["    bool addListener(IListener* listener) override { return add(listener); }",
              "    bool removeListener(IListener* listener) override { return remove(listener); }",
              "};", ""]
    return lines


def fake_host_definitions(module):
    i = module.interface
    from .interface import parameters
    host = i.name + "FakeHost"
    lines = []
    if i.operations:
        lines.append("using Host = %s;" % host)
    for op in i.operations:
        if _short(len(op.arguments)):
            lines.append("QZ_GEN_HOST_CALL(Host, %s, %s, %d, %s);"
                         % (i.name, op.name, len(op.arguments), argument_names(op.arguments)))
            continue
        lines.append("void %s::%s(%s) {" % (host, op.name, parameters(
            op.arguments, SDK, extra_after=["void* callerToken"])))
        lines.append('    happened("%s", callerToken, %s);' % (op.name, _printed(op.arguments)))
        lines.append("}")
    if i.operations:
        lines.append("")
    return lines
