"""Test support generated per module: printers and sample values of every record on both sides,
and for an interface module a recording fake server, a recording listener and the wiring
table that walks every operation and attribute through a client object."""

from . import cpp, records
from .cpp import MGR, SDK
from .model import Enum, Record, INTEGER_RANGES


# Wiring cases per filling function.
WIRING_GROUP = 8


def _groups(items):
    return (len(items) + WIRING_GROUP - 1) // WIRING_GROUP


# ---- printing ----
# Printers and samples are calls of the generic templates of qzgen/TestSupport.h; only the
# field lists and enumeration names are generated.

def print_statements(expr, type_ref, side, counter, indent="    "):
    return [indent + "::qz::gen::printField(os, %s);" % expr]


# ---- samples ----

def sample_statements(expr, type_ref, side, seed, field_index, counter, indent="    "):
    """A statement giving expr a sample value that depends on the seed expression and the
    field's position; the same statement on both sides gives values that convert into each
    other."""
    return [indent + "::qz::gen::fillField(%s, %s, %d);" % (expr, seed, field_index)]


# ---- per module ----

# Records print and sample through their field tables (qzgen/TestSupport.h); these name the
# generic functions beside the records, where argument-dependent lookup and tests find them.
RECORD_USING = ["using ::qz::gen::printValue;", "using ::qz::gen::fillSample;"]


def declarations(module, side):
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        parts = collection.split("::")
        lines += cpp.open_namespaces(parts)
        if any(isinstance(declared, Record) for declared in types):
            lines += RECORD_USING
        for declared in types:
            n = declared.name
            if isinstance(declared, Enum):
                lines.append("void printValue(std::ostream& os, %s value);" % n)
                lines.append("inline void PrintTo(%s value, std::ostream* os) { printValue(*os, value); }" % n)
                lines.append("void fillSample(%s& value, int seed);" % n)
            elif isinstance(declared, Record):
                lines.append("inline void PrintTo(const %s& value, std::ostream* os) { printValue(*os, value); }" % n)
            else:
                lines.append("void printValue(std::ostream& os, const %s& value);" % n)
                lines.append("inline void PrintTo(const %s& value, std::ostream* os) { printValue(*os, value); }" % n)
                lines.append("void fillSample(%s& value, int seed);" % n)
        lines += cpp.close_namespaces(parts)
        lines.append("")
    return lines


def definitions(module, side):
    lines = []
    for declared in cpp.declared_on(module.types, side):
        q = cpp.qualified(declared, side)
        ns = "::%s::%s" % (cpp.namespace(declared.module, side), declared.collection)
        counter = records.Counter()
        if isinstance(declared, Enum):
            lines.append("void %s::printValue(std::ostream& os, %s value) {" % (ns, q))
            if not declared.values:
                lines += ["    os << static_cast<long long>(value);", "}", "",
                          "void %s::fillSample(%s& value, int seed) {" % (ns, q),
                          "    (void)seed;", "    value = %s{};" % q, "}", ""]
                continue
            lines.append("    using E = %s;" % q)
            lines.append("    static const ::qz::gen::EnumName<E> names[] = {")
            lines += ['        {E::%s, "%s"},' % (name, name) for name, _ in declared.values]
            lines.append("    };")
            lines.append("    ::qz::gen::printEnum(os, value, names);")
            lines.append("}")
            lines.append("")
            # Samples avoid the zero value where there is another.
            choices = [v for _, v in declared.values if v != 0] or [v for _, v in declared.values]
            lines.append("void %s::fillSample(%s& value, int seed) {" % (ns, q))
            lines.append("    static const %s choices[] = {%s};" % (
                {"i32": "std::int32_t", "u32": "std::uint32_t"}[declared.underlying],
                ", ".join(cpp.integer_literal(v, declared.underlying) for v in choices)))
            lines.append("    ::qz::gen::pickEnum(value, seed, choices);")
            lines.append("}")
            lines.append("")
            continue
        if isinstance(declared, Record):
            continue  # the generic printer and sample of the field table
        lines.append("void %s::printValue(std::ostream& os, const %s& value) {" % (ns, q))
        lines.append("    os << value.index() << ':';")
        lines.append("    switch (value.index()) {")
        for index, alternative in enumerate(declared.alternatives):
            lines.append("        case %d:" % index)
            lines += print_statements("std::get<%d>(value)" % index, alternative.type, side, counter,
                                      "            ")
            lines.append("            break;")
        lines.append("        default:")
        lines.append("            break;")
        lines.append("    }")
        lines.append("}")
        lines.append("")
        lines.append("void %s::fillSample(%s& value, int seed) {" % (ns, q))
        lines.append("    switch (seed %% %d) {" % len(declared.alternatives))
        sc = records.Counter()
        for index, alternative in enumerate(declared.alternatives):
            lines.append("        case %d:" % index)
            lines.append("            value.emplace<%d>();" % index)
            lines += sample_statements("std::get<%d>(value)" % index, alternative.type, side,
                                       "seed", index, sc, "            ")
            lines.append("            break;")
        lines.append("        default:")
        lines.append("            break;")
        lines.append("    }")
        lines.append("}")
        lines.append("")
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
        parts = cpp.namespace_parts(module, side)
        lines += cpp.open_namespaces(parts)
        lines.append("")
        lines += declarations(module, side)
        if side == MGR and i:
            lines += RECORD_USING
            for name, _ in nested_records(i):
                lines.append("inline void PrintTo(const %s::%s& value, std::ostream* os) { printValue(*os, value); }"
                             % (i.name, name))
            lines.append("")
        lines += cpp.close_namespaces(parts)
        lines.append("")
    if i:
        lines += interface_declarations(module)
    return lines


def interface_declarations(module):
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    parts = cpp.testing_namespace_parts(module)
    lines = cpp.open_namespaces(parts)
    lines += [
        "",
        "// Serves %s for tests: records every call, sign-in and sign-out in arrival order and" % i.name,
        "// lets the test answer calls, push values and end subscriptions.",
        "class %sFakeServer : public %s, public ::qz::iface::adaptor::fcallcpp::testing::FakeServer {"
        % (i.name, mgr),
        "public:",
    ]
    for op in i.operations:
        lines.append("    void %s(Call<%sRecord> call) override { received<%sOperation>(call); }"
                     % (op.name, op.name, op.name))
    for attr in i.attributes:
        lines.append("    void %s(Registration<%sRecord> registration) override {" % (cpp.sign_in_name(attr), attr.name))
        lines.append("        signedIn<%sAttribute>(registration);" % attr.name)
        lines.append("    }")
        lines.append("    void %s(%sRecord* record) override { signedOut<%sAttribute>(record); }"
                     % (cpp.sign_out_name(attr), attr.name, attr.name))
    lines += ["};", ""]
    lines += fake_host_declaration(module)
    lines += ["// Writes down every callback with its arguments.",
              "class %sRecordingListener : public %s::IListener," % (i.name, sdk),
              "                            public ::qz::iface::adaptor::fcallcpp::testing::RecordingListener {",
              "public:"]
    from .interface import listener_overrides
    lines += listener_overrides(module)
    lines += ["    void onAvailable(%s* client) override;" % sdk,
              "    void onUnavailable(%s* client) override;" % sdk,
              "    void notifyPending(%s* client) override;" % sdk,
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
    lines += ["};", ""]
    lines += cpp.close_namespaces(parts)
    return lines


def source(module):
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % cpp.header(module, "testing"), "", "#include <sstream>",
             "#include <string>", "#include <utility>", ""]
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
    parts = cpp.testing_namespace_parts(module)
    from .interface import result_parameters, error_parameters, parameters
    listener = i.name + "RecordingListener"
    lines = cpp.open_namespaces(parts)
    lines.append("")

    def callback(name, params, fields, token):
        return ["void %s::%s(%s) {" % (listener, name, params),
                '    record("%s", %s, %s);' % (name, "callerToken" if token else "nullptr", _printed(fields)),
                "}"]

    for op in i.operations:
        base = cpp.callback_name(op.name)
        lines += callback(base + i.result_suffix, result_parameters(op, SDK), op.results, True)
        lines += callback(base + "Error", error_parameters(op, SDK), op.error or [], True)
        lines += callback(base + "NotProcessed", "void* callerToken", [], True)
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        lines += callback(base + i.value_suffix, parameters(attr.listener_fields(), SDK), attr.listener_fields(),
                          False)
        lines += callback(base + i.cancelled_suffix, "", [], False)
    lines.append("")
    lines += fake_host_definitions(module)
    lines += ["void %s::onAvailable(%s* client) { record(\"onAvailable\", client, std::string()); }" % (listener, sdk),
              "void %s::onUnavailable(%s* client) { record(\"onUnavailable\", client, std::string()); }" % (listener, sdk),
              "void %s::notifyPending(%s* client) {" % (listener, sdk),
              "    if (notified()) {",
              "        while (client->dispatchNext(this)) {",
              "        }",
              "    }",
              "}", ""]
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
        lines.append("    cases.push_back(operation<Mgr::%sOperation, &Sdk::%s, &Sdk::IListener::%s>(names, %s, %s));"
                     % (op.name, op.name, base + i.result_suffix, argument_names(op.arguments),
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
        base = cpp.callback_name(attr.name)
        lines.append("    cases.push_back(attribute<Mgr::%sAttribute, %s, &Sdk::%s, &Sdk::%s, &Sdk::IListener::%s>(names, %s));"
                     % (attr.name, "true" if attr.status_record is not None else "false",
                        cpp.subscribe_name(attr), cpp.unsubscribe_name(attr), base + i.value_suffix,
                        argument_names(attr.listener_fields())))
    if i.attributes:
        lines += ["}", ""]
    lines += cpp.close_namespaces(parts)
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
        lines.append("    void %s(%s) override;"
                     % (op.name, parameters(op.arguments, SDK, extra_after=["void* callerToken"])))
    for attr in i.attributes:
        for method in (cpp.subscribe_name(attr), cpp.unsubscribe_name(attr)):
            lines.append('    void %s() override { happened("%s", nullptr, std::string()); }'
                         % (method, method))
    lines += ["    bool addListener(IListener* listener) override { return add(listener); }",
              "    bool removeListener(IListener* listener) override { return remove(listener); }",
              "};", ""]
    return lines


def fake_host_definitions(module):
    i = module.interface
    from .interface import parameters
    host = i.name + "FakeHost"
    lines = []
    for op in i.operations:
        lines.append("void %s::%s(%s) {" % (host, op.name, parameters(
            op.arguments, SDK, extra_after=["void* callerToken"])))
        lines.append('    happened("%s", callerToken, %s);' % (op.name, _printed(op.arguments)))
        lines.append("}")
    if i.operations:
        lines.append("")
    return lines
