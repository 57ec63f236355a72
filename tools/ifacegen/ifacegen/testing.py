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


def print_fields(fields, prefix, side, counter, indent="    "):
    lines = [indent + "::qz::gen::RecordPrinter out(os);"]
    for f in fields:
        if f.sensitive:
            lines.append(indent + 'out.secret("%s");' % f.name)
        else:
            lines.append(indent + 'out("%s", %s%s);' % (f.name, prefix, f.name))
    return lines


# ---- samples ----

def sample_statements(expr, type_ref, side, seed, field_index, counter, indent="    "):
    """A statement giving expr a sample value that depends on the seed expression and the
    field's position; the same statement on both sides gives values that convert into each
    other."""
    return [indent + "::qz::gen::fillField(%s, %s, %d);" % (expr, seed, field_index)]


def sample_fields(fields, prefix, side, counter, seed="seed"):
    lines = []
    for index, f in enumerate(fields):
        lines += sample_statements(prefix + f.name, f.type, side, seed, index, counter)
    return lines


# ---- per module ----

def declarations(module, side):
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        parts = collection.split("::")
        lines += cpp.open_namespaces(parts)
        for declared in types:
            n = declared.name
            if isinstance(declared, Enum):
                lines.append("void printValue(std::ostream& os, %s value);" % n)
                lines.append("inline void PrintTo(%s value, std::ostream* os) { printValue(*os, value); }" % n)
                lines.append("void fillSample(%s& value, int seed);" % n)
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
            lines.append("void %s::printValue(std::ostream& os, const %s& value) {" % (ns, q))
            if not declared.fields:
                lines.append("    (void)value;")
            lines += print_fields(declared.fields, "value.", side, counter)
            lines.append("}")
            lines.append("")
            lines.append("void %s::fillSample(%s& value, int seed) {" % (ns, q))
            if not declared.fields:
                lines.append("    (void)value;")
                lines.append("    (void)seed;")
            lines += sample_fields(declared.fields, "value.", side, records.Counter())
            lines.append("}")
            lines.append("")
            continue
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
    lines += ["", '#include "qzgen/TestSupport.h"', "", "#include <ostream>", ""]
    for side in (SDK, MGR):
        parts = cpp.namespace_parts(module, side)
        lines += cpp.open_namespaces(parts)
        lines.append("")
        lines += declarations(module, side)
        if side == MGR and i:
            for name, _ in nested_records(i):
                lines.append("void printValue(std::ostream& os, const %s::%s& value);" % (i.name, name))
                lines.append("inline void PrintTo(const %s::%s& value, std::ostream* os) { printValue(*os, value); }"
                             % (i.name, name))
                lines.append("void fillSample(%s::%s& value, int seed);" % (i.name, name))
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
              "// One row per operation and per attribute, in declaration order: what to do on a client",
              "// object and what the fake server and the listener must then see.",
              "struct %sWiring {" % i.name,
              "    struct OperationCase {",
              "        int index;",
              "        std::string name;",
              "        // Calls the operation with its sample arguments and the token.",
              "        std::function<void(%s& client, void* token)> issue;" % sdk,
              "        // Answers the oldest pending call of this operation with the status after filling",
              "        // the sample result; false when none is pending or its argument is not the sample.",
              "        std::function<bool(%sFakeServer& server, int status)> answer;" % i.name,
              "        std::string resultCallback;",
              "        std::string errorCallback;",
              "        std::string notProcessedCallback;",
              "        // The arguments the result callback must show after the token.",
              "        std::string resultArguments;",
              "        // The sample arguments as a host service receives them.",
              "        std::string issuedArguments;",
              "        // Answers as a host service does, with the sample result, through the listener",
              "        // that the host was given.",
              "        std::function<void(%s::IListener& listener, void* token)> hostAnswer;" % sdk,
              "    };",
              "    struct AttributeCase {",
              "        int index;",
              "        std::string name;",
              "        std::function<void(%s& client)> subscribe;" % sdk,
              "        std::function<void(%s& client)> unsubscribe;" % sdk,
              "        // Pushes the sample value to every subscriber of the attribute.",
              "        std::function<void(%sFakeServer& server)> push;" % i.name,
              "        std::function<void(%sFakeServer& server)> cancel;" % i.name,
              "        std::function<std::size_t(%sFakeServer& server)> subscribers;" % i.name,
              "        std::string valueCallback;",
              "        std::string cancelledCallback;",
              "        std::string valueArguments;",
              "        // Delivers the sample value as a host service does.",
              "        std::function<void(%s::IListener& listener)> hostPush;" % sdk,
              "    };",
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
        lines += nested_definitions(module)
        lines += interface_definitions(module)
    return lines


def nested_definitions(module):
    i = module.interface
    ns = "::" + cpp.namespace(module, MGR)
    lines = []
    for name, fields in nested_records(i):
        q = "%s::%s::%s" % (ns, i.name, name)
        lines.append("void %s::printValue(std::ostream& os, const %s& value) {" % (ns, q))
        if not fields:
            lines.append("    (void)value;")
        lines += print_fields(fields, "value.", MGR, records.Counter())
        lines.append("}")
        lines.append("")
        lines.append("void %s::fillSample(%s& value, int seed) {" % (ns, q))
        if not fields:
            lines.append("    (void)value;")
            lines.append("    (void)seed;")
        lines += sample_fields(fields, "value.", MGR, records.Counter())
        lines.append("}")
        lines.append("")
    return lines


def _print_arguments(fields, names, counter):
    """Statements printing listener arguments into `os`, comma separated, with their names."""
    lines = []
    for index, (f, n) in enumerate(zip(fields, names)):
        if index:
            lines.append('    os << ", ";')
        if f.sensitive:
            lines.append('    os << "%s=***";' % f.name)
            continue
        lines.append('    os << "%s=";' % f.name)
        lines += print_statements(n, f.type, SDK, counter)
    return lines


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
        out = ["void %s::%s(%s) {" % (listener, name, params), "    std::ostringstream os;"]
        if not fields:
            out.append("    (void)os;")
        out += _print_arguments(fields, [f.name for f in fields], records.Counter())
        out.append('    record("%s", %s, os.str());' % (name, "callerToken" if token else "nullptr"))
        out.append("}")
        out.append("")
        return out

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
    lines += fake_host_definitions(module)
    lines += ["void %s::onAvailable(%s* client) { record(\"onAvailable\", client, std::string()); }" % (listener, sdk),
              "void %s::onUnavailable(%s* client) { record(\"onUnavailable\", client, std::string()); }" % (listener, sdk),
              "void %s::notifyPending(%s* client) {" % (listener, sdk),
              "    if (notified()) {",
              "        while (client->dispatchNext(this)) {",
              "        }",
              "    }",
              "}", ""]
    # wiring table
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
        seed = k + 1
        base = cpp.callback_name(op.name)
        lines.append("    {")
        lines.append("        OperationCase c;")
        lines.append("        c.index = %d;" % k)
        lines.append('        c.name = "%s";' % op.name)
        lines.append("        c.issue = [](%s& client, void* token) {" % sdk)
        counter = records.Counter()
        names = []
        for index, f in enumerate(op.arguments):
            local = "a%d" % index
            names.append(local)
            lines.append("            %s %s{};" % (cpp.type_name(f.type, SDK), local))
            lines += sample_statements(local, f.type, SDK, str(seed), index, counter, "            ")
        lines.append("            client.%s(%s);" % (op.name, ", ".join(names + ["token"])))
        lines.append("        };")
        lines.append("        c.answer = [](%sFakeServer& server, int status) {" % i.name)
        lines.append("            %s::%sArg expected;" % (mgr, op.name))
        lines.append("            fillSample(expected, %d);" % seed)
        lines.append("            return server.answer<%s::%sOperation>(status, [&expected](%s::%sRecord& record) {"
                     % (mgr, op.name, mgr, op.name))
        lines.append("                if (!(record.m_Argument == expected)) return false;")
        lines.append("                fillSample(record.m_Result, %d);" % seed)
        lines.append("                return true;")
        lines.append("            });")
        lines.append("        };")
        lines.append('        c.resultCallback = "%s";' % (base + i.result_suffix))
        lines.append('        c.errorCallback = "%sError";' % base)
        lines.append('        c.notProcessedCallback = "%sNotProcessed";' % base)
        lines.append("        {")
        lines.append("            std::ostringstream os;")
        counter = records.Counter()
        names = []
        for index, f in enumerate(op.results):
            local = "r%d" % index
            names.append(local)
            lines.append("            %s %s{};" % (cpp.type_name(f.type, SDK), local))
            lines += sample_statements(local, f.type, SDK, str(seed), index, counter, "            ")
        if not op.results:
            lines.append("            (void)os;")
        body = _print_arguments(op.results, names, counter)
        lines += ["        " + l for l in body]
        lines.append("            c.resultArguments = os.str();")
        lines.append("        }")
        lines += _issued_and_answer(op, seed, sdk, i)
        lines.append("        cases.push_back(std::move(c));")
        lines.append("    }")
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
        seed = 100 + j
        base = cpp.callback_name(attr.name)
        lines.append("    {")
        lines.append("        AttributeCase c;")
        lines.append("        c.index = %d;" % j)
        lines.append('        c.name = "%s";' % attr.name)
        lines.append("        c.subscribe = [](%s& client) { client.%s(); };" % (sdk, cpp.subscribe_name(attr)))
        lines.append("        c.unsubscribe = [](%s& client) { client.%s(); };" % (sdk, cpp.unsubscribe_name(attr)))
        lines.append("        c.push = [](%sFakeServer& server) {" % i.name)
        lines.append("            %s::%sStatus value;" % (mgr, attr.name))
        lines.append("            fillSample(value, %d);" % seed)
        lines.append("            server.push<%s::%sAttribute>(value);" % (mgr, attr.name))
        lines.append("        };")
        lines.append("        c.cancel = [](%sFakeServer& server) { server.cancelAll<%s::%sAttribute>(); };"
                     % (i.name, mgr, attr.name))
        lines.append("        c.subscribers = [](%sFakeServer& server) { return server.subscriberCount<%s::%sAttribute>(); };"
                     % (i.name, mgr, attr.name))
        lines.append('        c.valueCallback = "%s";' % (base + i.value_suffix))
        lines.append('        c.cancelledCallback = "%s%s";' % (base, i.cancelled_suffix))
        lines.append("        {")
        lines.append("            std::ostringstream os;")
        counter = records.Counter()
        names = []
        if attr.status_record is not None:
            # The record whole, its fields sampled as the manager-side status samples them.
            names.append("v0")
            lines.append("            %s v0{};" % cpp.qualified(attr.status_record, SDK))
            for index, f in enumerate(attr.status):
                lines += sample_statements("v0." + f.name, f.type, SDK, str(seed), index, counter,
                                           "            ")
        else:
            for index, f in enumerate(attr.status):
                local = "v%d" % index
                names.append(local)
                lines.append("            %s %s{};" % (cpp.type_name(f.type, SDK), local))
                lines += sample_statements(local, f.type, SDK, str(seed), index, counter,
                                           "            ")
        if not attr.status:
            lines.append("            (void)os;")
        lines += ["        " + l for l in _print_arguments(attr.listener_fields(), names, counter)]
        lines.append("            c.valueArguments = os.str();")
        lines.append("        }")
        lines += _host_push(attr, seed, sdk, i)
        lines.append("        cases.push_back(std::move(c));")
        lines.append("    }")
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
        lines.append("    std::ostringstream os;")
        if not op.arguments:
            lines.append("    (void)os;")
        lines += _print_arguments(op.arguments, [f.name for f in op.arguments], records.Counter())
        lines.append('    happened("%s", callerToken, os.str());' % op.name)
        lines.append("}")
        lines.append("")
    return lines


def _sample_locals(fields, prefix, seed, indent):
    """Locals holding the sample values of the fields, as the wiring table fills them."""
    lines = []
    names = []
    counter = records.Counter()
    for index, f in enumerate(fields):
        local = "%s%d" % (prefix, index)
        names.append(local)
        lines.append(indent + "%s %s{};" % (cpp.type_name(f.type, SDK), local))
        lines += sample_statements(local, f.type, SDK, str(seed), index, counter, indent)
    return lines, names


def _issued_and_answer(op, seed, sdk, i):
    base = cpp.callback_name(op.name)
    lines = ["        {", "            std::ostringstream os;"]
    body, names = _sample_locals(op.arguments, "a", seed, "            ")
    lines += body
    if not op.arguments:
        lines.append("            (void)os;")
    lines += ["        " + l for l in _print_arguments(op.arguments, names, records.Counter())]
    lines += ["            c.issuedArguments = os.str();", "        }"]
    lines.append("        c.hostAnswer = [](%s::IListener& listener, void* token) {" % sdk)
    body, names = _sample_locals(op.results, "r", seed, "            ")
    lines += body
    lines.append("            listener.%s(%s);" % (base + i.result_suffix, ", ".join(["token"] + names)))
    lines.append("        };")
    return lines


def _host_push(attr, seed, sdk, i):
    base = cpp.callback_name(attr.name)
    lines = ["        c.hostPush = [](%s::IListener& listener) {" % sdk]
    if attr.status_record is not None:
        lines.append("            %s v0{};" % cpp.qualified(attr.status_record, SDK))
        counter = records.Counter()
        for index, f in enumerate(attr.status):
            lines += sample_statements("v0." + f.name, f.type, SDK, str(seed), index, counter,
                                       "            ")
        names = ["v0"]
    else:
        body, names = _sample_locals(attr.status, "v", seed, "            ")
        lines += body
    lines.append("            listener.%s(%s);" % (base + i.value_suffix, ", ".join(names)))
    lines.append("        };")
    return lines
