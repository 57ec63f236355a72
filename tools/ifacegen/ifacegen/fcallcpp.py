"""The in-process adaptor of an interface: its provider and the client object glue onto the
generic SimpleProvider templates. Each client operation builds its argument record and issues
it; each handler converts what came back and delivers the listener callback."""

from . import cpp, records
from .cpp import MGR, SDK


def provider_header(module):
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// The in-process provider of %s: hands out client objects that carry every call" % i.name,
             "// and subscription of a host to the published manager-side interface and bring the",
             "// answers, values and availability back to the host's listeners.",
             "",
             '#include "fcallcpp/SimpleProvider.h"',
             '#include "%s"' % cpp.header(module, "mgr"),
             '#include "%s"' % cpp.header(module, "sdk"),
             ""]
    parts = cpp.adaptor_namespace_parts(module)
    lines += cpp.open_namespaces(parts)
    lines += [
        "",
        "class %sProvider : public ::qz::iface::adaptor::fcallcpp::SimpleProvider<%s, %s> {" % (i.name, mgr, sdk),
        "public:",
        "    class ClientImpl;",
        "",
        "    %sProvider(const Proxy& proxy, ::qz::core::memory::Model* model," % i.name,
        "               const ::qz::core::Agent& agent);",
        "    ~%sProvider() override;" % i.name,
        "",
        "    // A new client object bound to this provider's proxy and agent; empty when the memory",
        "    // model gives no storage.",
        "    ClientPtr createClient() override;",
        "};",
        "",
    ]
    lines += cpp.close_namespaces(parts)
    return lines


def _shortened(module, lines):
    """Types of the interface's own package through the two namespace aliases of the file."""
    out = []
    for line in lines:
        if not line.startswith("namespace sdk =") and not line.startswith("namespace mgr ="):
            line = line.replace("::%s::" % cpp.namespace(module, SDK), "sdk::")
            line = line.replace("::%s::" % cpp.namespace(module, MGR), "mgr::")
        out.append(line)
    return out


def _argument_statements(op):
    lines = []
    counter = records.Counter()
    for f in op.arguments:
        lines += records.convert_statements(f.name, "argument." + f.name, f.type, SDK, counter,
                                            "        ")
    return lines


def _delivery(fields, source, callback, leading, counter):
    """Statements converting the fields of a manager-side record into listener arguments, and
    the delivery of the bound callback."""
    lines = []
    args = list(leading)
    for f in fields:
        if f.type.is_primitive() and f.type.name != "string":
            args.append("%s.%s" % (source, f.name))
            continue
        if f.type.is_enum():
            args.append("static_cast<%s>(%s.%s)" % (cpp.qualified(f.type.declared, SDK), source,
                                                   f.name))
            continue
        local = "value%d" % counter.next()
        lines.append("        %s %s;" % (cpp.type_name(f.type, SDK), local))
        lines += records.convert_statements("%s.%s" % (source, f.name), local, f.type, MGR,
                                            counter, "        ")
        args.append("std::move(%s)" % local)
    lines.append("        deliverCall(%s);" % ", ".join(["&Listener::" + callback] + args))
    return lines


def provider_source(module):
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    provider = i.name + "Provider"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % cpp.header(module, "fcallcpp").replace(".h", "Provider.h"),
             '#include "%s"' % cpp.header(module, "convert"), "", "#include <utility>", ""]
    parts = cpp.adaptor_namespace_parts(module)
    lines += cpp.open_namespaces(parts)
    lines += [
        "",
        "namespace {",
        "namespace sdk = ::%s;" % cpp.namespace(module, SDK),
        "namespace mgr = ::%s;" % cpp.namespace(module, MGR),
        "using Mgr = %s;" % mgr,
        "}  // namespace",
        "",
        "class %s::ClientImpl final : public Client<%s::ClientImpl> {" % (provider, provider),
        "public:",
        "    ClientImpl(const Proxy& proxy, ::qz::core::memory::Model* model, const ::qz::core::Agent& agent)",
        "        : Client(proxy, model, agent) {}",
        "",
        "    // Operations, on any host thread.",
    ]
    for op in i.operations:
        params = ", ".join([cpp.parameter(f, SDK) for f in op.arguments] + ["void* callerToken"])
        lines.append("    void %s(%s) override {" % (op.name, params))
        lines.append("        Mgr::%sArg argument;" % op.name)
        lines += _argument_statements(op)
        lines.append("        issue<Mgr::%sOperation>(argument, callerToken, &Listener::%sNotProcessed);"
                     % (op.name, cpp.callback_name(op.name)))
        lines.append("    }")
    lines.append("")
    for attr in i.attributes:
        lines.append("    void %s() override { subscribe(m_%sSlot); }" % (cpp.subscribe_name(attr), attr.name))
        lines.append("    void %s() override { unsubscribe(m_%sSlot); }" % (cpp.unsubscribe_name(attr), attr.name))
    lines += ["", "    // Answers and subscription events, on the client's agent."]
    for op in i.operations:
        base = cpp.callback_name(op.name)
        request = "Request<Mgr::%sOperation>" % op.name
        counter = records.Counter()
        lines.append("    void handleResult(%s& call, const Mgr::%sRes& result) {" % (request, op.name))
        if not op.results:
            lines.append("        (void)result;")
        lines += _delivery(op.results, "result", base + i.result_suffix, ["tokenOf(call)"], counter)
        lines.append("    }")
        lines.append("    void handleError(%s& call) {" % request)
        if op.error:
            lines += _delivery(op.error, "call.m_Error", base + "Error", ["tokenOf(call)"], counter)
        else:
            lines.append("        deliverCall(&Listener::%sError, tokenOf(call));" % base)
        lines.append("    }")
        lines.append("    void handleNotProcessed(%s& call) {" % request)
        lines.append("        deliverCall(&Listener::%sNotProcessed, tokenOf(call));" % base)
        lines.append("    }")
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        subscription = "Subscription<Mgr::%sAttribute>" % attr.name
        counter = records.Counter()
        lines.append("    void handleStatus(%s& subscription, const Mgr::%sStatus& status) {"
                     % (subscription, attr.name))
        if not attr.status:
            lines.append("        (void)status;")
        lines.append("        if (!accepts(m_%sSlot, subscription)) return;" % attr.name)
        if attr.status_record is not None:
            lines.append("        %s value;" % cpp.qualified(attr.status_record, SDK))
            for f in attr.status:
                lines += records.convert_statements("status." + f.name, "value." + f.name, f.type,
                                                    MGR, counter, "        ")
            lines.append("        deliverCall(&Listener::%s, std::move(value));" % (base + i.value_suffix))
        else:
            lines += _delivery(attr.status, "status", base + i.value_suffix, [], counter)
        lines.append("    }")
        lines.append("    void handleCancel(%s& subscription) {" % subscription)
        lines.append("        if (ends(m_%sSlot, subscription)) deliverCall(&Listener::%s%s);"
                     % (attr.name, base, i.cancelled_suffix))
        lines.append("    }")
    lines += ["", "private:", "    // One subscription slot per attribute, in declaration order."]
    for attr in i.attributes:
        lines.append("    Slot<Mgr::%sAttribute> m_%sSlot{*this};" % (attr.name, attr.name))
    lines += ["};", "",
              "%s::%s(const Proxy& proxy, ::qz::core::memory::Model* model," % (provider, provider),
              "        const ::qz::core::Agent& agent)",
              "    : SimpleProvider(proxy, model, agent) {}", "",
              "%s::~%s() = default;" % (provider, provider), "",
              "%s::ClientPtr %s::createClient() { return makeClient<ClientImpl>(); }" % (provider, provider),
              ""]
    lines += cpp.close_namespaces(parts)
    return _shortened(module, lines)


def client_header_path(module):
    return "idl/src/%sProviderClient.h" % module.id


def provider_files(module):
    """{path: lines}: the client object's class in a header of the sources, and its members and
    the provider defined in one or more sources (a large interface spreads over several)."""
    lines = provider_source(module)
    provider = module.interface.name + "Provider"
    start = next(n for n, l in enumerate(lines) if l.startswith("class %s::ClientImpl" % provider))
    end = start + lines[start:].index("};")
    opening = lines.index(cpp.open_namespaces(cpp.adaptor_namespace_parts(module))[0])
    includes = lines[1:opening]
    namespaces = [l for l in lines[opening:start] if l.startswith("namespace ") and l.endswith("{")
                  and l != "namespace {"]
    aliases = lines[opening + len(namespaces):start]
    body, definitions = _outlined(lines[start + 1:end], provider + "::ClientImpl")
    header = ([cpp.source_header_line(module), "#pragma once", "",
               "// The client object of %s, shared by the sources that define its members."
               % provider] + includes + namespaces + aliases + [lines[start]] + body + ["};", ""]
              + cpp.close_namespaces(cpp.adaptor_namespace_parts(module)))
    source = ([lines[0], "", '#include "%s"' % client_header_path(module), ""] + namespaces + [""]
              + definitions + lines[end + 2:])
    files = {client_header_path(module): header}
    files.update(cpp.split_source("idl/src/%sProvider.cpp" % module.id, source, SPLIT_LINES,
                                  SPLIT_FUNCTIONS, _cost))
    return files


# The client object's members are template-heavy: each instantiates the call or subscription
# machinery, so a source holds a few dozen of them.
SPLIT_LINES = 600
SPLIT_FUNCTIONS = 40


def _cost(first_line):
    """An operation issues its call (the heaviest instantiation); a handler only delivers."""
    if "::ClientImpl::" in first_line and "::ClientImpl::handle" not in first_line:
        return 4
    return 1


def _outlined(body, owner):
    """The class body with every member function written over several lines declared only, and
    those functions defined outside the class, each followed by a blank line."""
    kept = []
    definitions = []
    index = 0
    while index < len(body):
        line = body[index]
        if line.startswith("    ") and not line.startswith("     ") \
                and line.endswith((") {", ") override {")) \
                and "(" in line and not line.lstrip().startswith(("if", "for", "while")):
            depth = 0
            function = []
            while True:
                current = body[index]
                function.append(current)
                depth += current.count("{") - current.count("}")
                index += 1
                if depth == 0:
                    break
            signature = function[0].strip()[:-len(" {")]
            declaration = "    " + signature + ";"
            name_start = signature.index(" ") + 1
            definition = signature[:name_start] + owner + "::" + signature[name_start:]
            definition = definition.replace(") override", ")")
            kept.append(declaration)
            definitions.append(definition + " {")
            definitions += [l[4:] for l in function[1:-1]]
            definitions += ["}", ""]
            continue
        if line.startswith("    void ") and line.endswith("}") and ") override { " in line:
            # A one-line virtual: out of the class too, so that the source holding the vtable
            # does not instantiate every subscription.
            signature, _, rest = line.strip().partition(" { ")
            kept.append("    " + signature + ";")
            definitions += ["void %s::%s {" % (owner, signature[len("void "):-len(" override")]),
                            "    " + rest[:-len(" }")].strip(), "}", ""]
            index += 1
            continue
        kept.append(line)
        index += 1
    return kept, definitions
