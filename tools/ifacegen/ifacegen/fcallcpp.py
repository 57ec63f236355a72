"""The in-process adaptor of an interface: its provider and the client object glue onto the
generic SimpleProvider templates. Each client operation hands its arguments to the generic
issue, which fills the argument record through its field table; the tags of its calls and
subscriptions name the listener callbacks that the generic handlers deliver to."""

from . import cpp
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
    lines += open_namespace(module)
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
    lines += close_namespace(module)
    return lines


def open_namespace(module):
    """The adaptor's namespace as one nested definition."""
    return ["namespace %s {" % "::".join(cpp.adaptor_namespace_parts(module))]


def close_namespace(module):
    return ["}  // namespace %s" % "::".join(cpp.adaptor_namespace_parts(module))]


def _shortened(module, lines):
    """Types of the interface's own package through the two namespace aliases of the file."""
    out = []
    for line in lines:
        if not line.startswith("namespace sdk =") and not line.startswith("namespace mgr ="):
            line = line.replace("::%s::" % cpp.namespace(module, SDK), "sdk::")
            line = line.replace("::%s::" % cpp.namespace(module, MGR), "mgr::")
        out.append(line)
    return out


def provider_source(module):
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    sdk = "::" + cpp.namespace(module, SDK) + "::" + i.name
    provider = i.name + "Provider"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % cpp.header(module, "fcallcpp").replace(".h", "Provider.h"),
             '#include "%s"' % cpp.header(module, "convert"), "", "#include <utility>", ""]
    lines += open_namespace(module)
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
        base = cpp.callback_name(op.name)
        answers = ", ".join(["Mgr::%sOperation" % op.name] + ["&Listener::" + n for n in (
            base + i.result_suffix, base + "Error", base + "NotProcessed")])
        lines.append("    void %s(%s) override {" % (op.name, params))
        lines.append("        issueCall<%s>(%s);"
                     % (answers, ", ".join(["callerToken"] + [f.name for f in op.arguments])))
        lines.append("    }")
    lines.append("")
    for attr in i.attributes:
        lines.append("    void %s() override { subscribe(m_%sSlot); }" % (cpp.subscribe_name(attr), attr.name))
        lines.append("    void %s() override { unsubscribe(m_%sSlot); }" % (cpp.unsubscribe_name(attr), attr.name))
    lines += ["", "private:",
              "    // One subscription slot per attribute, in declaration order, with the listener's",
              "    // callbacks of a value and of the end."]
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        watched = ["Mgr::%sAttribute" % attr.name, "&Listener::" + base + i.value_suffix,
                   "&Listener::" + base + i.cancelled_suffix]
        if attr.status_record is not None:
            watched.append("true")
        lines.append("    Slot<Watched<%s>> m_%sSlot{*this};" % (", ".join(watched), attr.name))
    lines += ["};", "",
              "%s::%s(const Proxy& proxy, ::qz::core::memory::Model* model," % (provider, provider),
              "        const ::qz::core::Agent& agent)",
              "    : SimpleProvider(proxy, model, agent) {}", "",
              "%s::~%s() = default;" % (provider, provider), "",
              "%s::ClientPtr %s::createClient() { return makeClient<ClientImpl>(); }" % (provider, provider),
              ""]
    lines += close_namespace(module)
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
    opening = lines.index(open_namespace(module)[0])
    includes = lines[1:opening]
    namespaces = [l for l in lines[opening:start] if l.startswith("namespace ") and l.endswith("{")
                  and l != "namespace {"]
    aliases = lines[opening + len(namespaces):start]
    body, definitions = _outlined(lines[start + 1:end], provider + "::ClientImpl")
    header = ([cpp.source_header_line(module), "#pragma once", "",
               "// The client object of %s, shared by the sources that define its members."
               % provider] + includes + namespaces + aliases + [lines[start]] + body + ["};", ""]
              + close_namespace(module))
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
    """An operation instantiates its call with its three answers; a subscribe (with its
    unsubscribe) its subscription with its values and its end."""
    if "::ClientImpl::subscribe" in first_line:
        return 4
    if "::ClientImpl::" in first_line:
        return 7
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
                            "    " + rest[:-len(" }")].strip(), "}"]
            # A subscribe and its unsubscribe stand as one block.
            if not signature.startswith("void subscribe"):
                definitions.append("")
            index += 1
            continue
        kept.append(line)
        index += 1
    return kept, definitions
