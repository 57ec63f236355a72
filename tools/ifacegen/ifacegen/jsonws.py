"""The JSON provider and facade of an interface: the name table of the generic SimpleProvider
template (jsonws/SimpleProvider.h), one request processor per operation and one sign-in processor
per attribute in declaration order; the slots of the facade on SimpleFacade (jsonws/SimpleFacade.h)
with one attribute state per attribute; and the JSON codecs of the interface's records, which
forward to the module's generated converters (jsonconv)."""

from . import cpp, jsonconv
from .cpp import MGR
from .model import DescriptionError


def adaptor_namespace_parts(module):
    return ["qz", "iface", "adaptor", "jsonws"] + module.package


def header_path(module):
    return "idl/jsonws/%sProvider.h" % module.id


def source_path(module):
    return "idl/src/%sJsonProvider.cpp" % module.id


def _check(module):
    i = module.interface
    if not i:
        raise DescriptionError("%s: declares no interface, so it has no JSON provider" % module.path)
    seen = set()
    for name in [op.name for op in i.operations]:
        if name in seen:
            raise DescriptionError("%s: operation '%s' declared twice" % (module.path, name))
        seen.add(name)
    seen = set()
    for name in [a.name for a in i.attributes]:
        if name in seen:
            raise DescriptionError("%s: attribute '%s' declared twice" % (module.path, name))
        seen.add(name)


def header(module):
    _check(module)
    i = module.interface
    mgr = "::" + cpp.namespace(module, MGR) + "::" + i.name
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// The JSON provider of %s: serves the manager-side interface to JSON peers as" % i.name,
             "// \"%s\" of component \"%s\"; and its facade, which stands in for the" % (i.json_name, i.component),
             "// interface where a peer serves it.",
             "",
             '#include "jsonws/SimpleFacade.h"',
             '#include "jsonws/SimpleProvider.h"',
             '#include "%s"' % cpp.header(module, "mgr"),
             "",
             "#include <string>",
             ""]
    parts = adaptor_namespace_parts(module)
    lines += cpp.open_namespace(parts)
    lines += [
        "",
        "class %sProvider : public ::qz::iface::adaptor::jsonws::SimpleProvider<%s> {" % (i.name, mgr),
        "public:",
        "    static constexpr const char* INTERFACE_NAME = %s;" % cpp.string_literal(i.json_name),
        "    static constexpr const char* COMPONENT_NAME = %s;" % cpp.string_literal(i.component),
        "",
        "    %sProvider(::qz::iface::adaptor::jsonws::JsonWsCommunicationTask* task," % i.name,
        "               const Proxy& proxy, const std::string& component, const std::string& interface);",
        "    ~%sProvider() override;" % i.name,
        "};",
        "",
        "class %sFacade : public ::qz::iface::adaptor::jsonws::SimpleFacade<%s, %sFacade> {" % (i.name, mgr, i.name),
        "public:",
        "    %sFacade(const ::qz::core::ResourcesBinder& binder, const std::string& component," % i.name,
        "             const std::string& interface);",
        "    ~%sFacade() override;" % i.name,
        "",
    ]
    for op in i.operations:
        lines.append("    void %s(Call<%sRecord> call) override;" % (op.name, op.name))
    lines += ["    QZ_JSONWS_FACADE_ATTRIBUTE(%s, %s);" % (attr.name, cpp.capitalised(attr.name))
              for attr in i.attributes]
    lines += ["};", ""]
    groups = _groups(i)
    if len(groups) > 1:
        # A large interface registers its processors in groups, defined in several sources.
        at = lines.index("    ~%sProvider() override;" % i.name) + 1
        lines[at:at] = ["", "private:"] + ["    void addProcessors%d();" % n
                                           for n in range(len(groups))]
    lines += cpp.close_namespace(parts)
    return lines


# Processors registered per group: each instantiates a request or sign-in processor, so a
# large interface spreads them over several sources.
GROUP = 8
SPLIT_FUNCTIONS = 16 * cpp.UNIT


def _groups(i):
    slots = [("op", op) for op in i.operations] + [("attr", a) for a in i.attributes]
    return [slots[n:n + GROUP] for n in range(0, len(slots), GROUP)]


def _registration(kind, slot):
    if kind == "op":
        return '    addRequestProcessor<Interface::%sOperation>(%s);' % (
            slot.name, cpp.string_literal(slot.name))
    return '    addSignInProcessor<Interface::%sAttribute>(%s);' % (
        slot.name, cpp.string_literal(slot.name))


def codecs_header_path(module):
    return "idl/src/%sJsonCodecs.h" % module.id


def codecs_header(module):
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// The records of the interface, read and written by their generated converters;",
             "// shared by the sources of the JSON provider.", "",
             '#include "%s"' % header_path(module),
             '#include "%s"' % jsonconv.header_path(module), ""]
    lines += cpp.open_namespace(jsonconv.NAMESPACE)
    lines.append("")
    names, _ = jsonconv.interface_records(module)
    prefix = "::" + cpp.namespace(module, MGR) + "::"
    for name in names:
        lines.append("QZ_JSONWS_CODEC(%s%s);" % (prefix, name))
    lines.append("")
    lines += cpp.close_namespace(jsonconv.NAMESPACE)
    return lines


def files(module):
    """{path: lines} of the JSON provider and facade."""
    out = {header_path(module): header(module), codecs_header_path(module): codecs_header(module)}
    out.update(cpp.split_source(source_path(module), source(module), cpp.SPLIT_LINES * cpp.UNIT,
                                SPLIT_FUNCTIONS,
                                rows=lambda first: GROUP if "::addProcessors" in first else 1))
    return out


def source(module):
    _check(module)
    i = module.interface
    provider = i.name + "Provider"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % codecs_header_path(module),
             ""]
    parts = adaptor_namespace_parts(module)
    lines += cpp.open_namespace(parts)
    # The tags are the interface's members: Interface:: in the provider, found directly in the
    # facade, which derives from the interface.
    lines += [
        "",
        "%s::%s(::qz::iface::adaptor::jsonws::JsonWsCommunicationTask* task, const Proxy& proxy," % (provider, provider),
        "        const std::string& component, const std::string& interface)",
        "    : SimpleProvider(task, proxy, component, interface%s) {"
        % (", REFUSALS_HANDLED" if i.refusals_handled else ""),
    ]
    groups = _groups(i)
    if len(groups) > 1:
        lines += ["    addProcessors%d();" % n for n in range(len(groups))]
        lines += ["}", ""]
        for n, group in enumerate(groups):
            lines.append("void %s::addProcessors%d() {" % (provider, n))
            lines += [_registration(kind, slot) for kind, slot in group]
            lines += ["}", ""]
    else:
        lines += [_registration(kind, slot) for group in groups for kind, slot in group]
        lines += ["}", ""]
    lines += ["%s::~%s() = default;" % (provider, provider), ""]
    facade = i.name + "Facade"
    lines += [
        "%s::%s(const ::qz::core::ResourcesBinder& binder, const std::string& component," % (facade, facade),
        "        const std::string& interface)",
        "    : SimpleFacade(binder, component, interface) {}",
        "",
        "%s::~%s() = default;" % (facade, facade),
        "",
    ]
    for op in i.operations:
        lines.append("void %s::%s(Call<%sRecord> call) { sendCall<%sOperation>(call); }"
                     % (facade, op.name, op.name, op.name))
    lines += ["QZ_JSONWS_SIGN_IN(%s, %s, %s);" % (facade, attr.name, cpp.capitalised(attr.name))
              for attr in i.attributes]
    lines.append("")
    lines += cpp.close_namespace(parts)
    return lines
