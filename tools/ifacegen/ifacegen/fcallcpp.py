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


def _client_parts(module):
    """The client object's members: the declarations in its class and the definitions out of
    line, one line per operation and attribute (fcallcpp/SimpleProvider.h); an operation with
    more parameters than the one-line form takes is written out."""
    from .testing import MAX_PARAMETERS
    i = module.interface
    owner = "Impl"  # the file's alias of <Interface>Provider::ClientImpl
    declared = ["    // Operations, on any host thread."]
    defined = []
    for op in i.operations:
        cap = cpp.callback_name(op.name)[len("on"):]
        if len(op.arguments) <= MAX_PARAMETERS:
            declared.append("    QZ_FCALLCPP_CLIENT_OPERATION(%s, %d);" % (op.name, len(op.arguments)))
            defined.append("QZ_FCALLCPP_ISSUE(%s, %s, %s, %s, %d);"
                           % (owner, op.name, cap, i.result_suffix, len(op.arguments)))
            continue
        params = ", ".join([cpp.parameter(f, SDK) for f in op.arguments] + ["void* callerToken"])
        base = cpp.callback_name(op.name)
        answers = ", ".join(["Mgr::%sOperation" % op.name] + ["&Listener::" + n for n in (
            base + i.result_suffix, base + "Error", base + "NotProcessed")])
        declared.append("    void %s(%s) override;" % (op.name, params))
        defined += ["void %s::%s(%s) {" % (owner, op.name, params),
                    "    issueCall<%s>(%s);"
                    % (answers, ", ".join(["callerToken"] + [f.name for f in op.arguments])), "}"]
    if i.attributes:
        declared.append("")
    for attr in i.attributes:
        declared.append("    QZ_FCALLCPP_CLIENT_ATTRIBUTE(%s, %s, %s, %s, %s);" % (
            attr.name, cpp.capitalised(attr.name), i.value_suffix, i.cancelled_suffix,
            "true" if attr.status_record is not None else "false"))
        defined.append("QZ_FCALLCPP_SUBSCRIBE(%s, %s, %s);"
                       % (owner, attr.name, cpp.capitalised(attr.name)))
    return declared, defined


def client_header_path(module):
    return "idl/src/%sProviderClient.h" % module.id


def provider_files(module):
    """{path: lines}: the client object's class in a header of the sources, and its members and
    the provider defined in one or more sources (a large interface spreads over several)."""
    i = module.interface
    provider = i.name + "Provider"
    declared, defined = _client_parts(module)
    header = [cpp.source_header_line(module), "#pragma once", "",
              "// The client object of %s, shared by the sources that define its members." % provider,
              "",
              '#include "%s"' % cpp.header(module, "fcallcpp").replace(".h", "Provider.h"),
              '#include "%s"' % cpp.header(module, "convert"), ""]
    header += open_namespace(module)
    header += ["",
               "namespace {",
               "namespace sdk = ::%s;" % cpp.namespace(module, SDK),
               "namespace mgr = ::%s;" % cpp.namespace(module, MGR),
               "using Mgr = mgr::%s;" % i.name,
               "using Impl = %s::ClientImpl;" % provider,
               "}  // namespace",
               "",
               "class %s::ClientImpl final : public Client<%s::ClientImpl> {" % (provider, provider),
               "public:",
               "    ClientImpl(const Proxy& proxy, ::qz::core::memory::Model* model, const ::qz::core::Agent& agent)",
               "        : Client(proxy, model, agent) {}",
               ""] + declared + ["};", ""]
    header += close_namespace(module)
    source = [cpp.source_header_line(module), "", '#include "%s"' % client_header_path(module), ""]
    source += open_namespace(module)
    source += [""] + defined + [""]
    source += ["%s::%s(const Proxy& proxy, ::qz::core::memory::Model* model," % (provider, provider),
               "        const ::qz::core::Agent& agent)",
               "    : SimpleProvider(proxy, model, agent) {}",
               "%s::~%s() = default;" % (provider, provider),
               "%s::ClientPtr %s::createClient() { return makeClient<ClientImpl>(); }" % (provider, provider),
               ""]
    source += close_namespace(module)
    files = {client_header_path(module): _shortened(module, header)}
    files.update(cpp.split_source("idl/src/%sProvider.cpp" % module.id, _shortened(module, source),
                                  SPLIT_LINES, SPLIT_FUNCTIONS, rows=_cost))
    return files


# The client object's members are template-heavy: each instantiates the call or subscription
# machinery, so a source holds a few dozen of them.
SPLIT_LINES = 600 * cpp.UNIT
SPLIT_FUNCTIONS = 40 * cpp.UNIT


def _cost(first_line):
    """An operation instantiates its call with its three answers; a subscribe (with its
    unsubscribe) its subscription with its values and its end."""
    if "QZ_FCALLCPP_SUBSCRIBE" in first_line:
        return 4
    if "QZ_FCALLCPP_ISSUE" in first_line or "::ClientImpl::" in first_line:
        return 7
    return 1
