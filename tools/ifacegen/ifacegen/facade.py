"""The facade of an interface that a host implements: serves the manager-side interface by
forwarding to the host's client-side object, on the generic SimpleFacade template. Each slot
hands the fields of the call's argument to the host method, each listener callback the host's
answer or value to the fields of the manager-side record, through the records' field tables."""

from . import cpp, fcallcpp
from .cpp import MGR, SDK
from .interface import listener_overrides


def header_path(module):
    return "idl/fcallcpp/%sFacade.h" % module.id


def source_path(module):
    return "idl/src/%sFacade.cpp" % module.id


def _sides(module):
    i = module.interface
    return ("::%s::%s" % (cpp.namespace(module, MGR), i.name),
            "::%s::%s" % (cpp.namespace(module, SDK), i.name))


def header(module):
    i = module.interface
    mgr, sdk = _sides(module)
    name = i.name + "Facade"
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// The facade of %s: serves the manager-side interface to the deployment by" % i.name,
             "// calling the host's client-side object, and turns the host's callbacks back into",
             "// answers and attribute values.", "",
             '#include "fcallcpp/SimpleFacade.h"',
             '#include "%s"' % cpp.header(module, "mgr"),
             '#include "%s"' % cpp.header(module, "sdk"), ""]
    lines += fcallcpp.open_namespace(module)
    lines += ["",
              "class %s final : public ::qz::iface::adaptor::fcallcpp::SimpleFacade<%s, %s> {"
              % (name, mgr, sdk),
              "public:",
              "    explicit %s(const ::qz::core::Agent& agent);" % name,
              "    // Leaves the host's object first, while the attributes still exist.",
              "    ~%s() override;" % name, "",
              "    // Manager-side slots, on the facade's agent."]
    for op in i.operations:
        lines.append("    void %s(Call<%sRecord> call) override;" % (op.name, op.name))
    for attr in i.attributes:
        lines.append("    void %s(Registration<%sRecord> registration) override;"
                     % (cpp.sign_in_name(attr), attr.name))
        lines.append("    void %s(%sRecord* record) override;" % (cpp.sign_out_name(attr), attr.name))
    lines += ["", "    // The host's callbacks, on its threads."]
    # The ends of the host's subscriptions keep the listener's empty default: the facade's
    # subscribers stay.
    ends = ["    void %s%s() override;" % (cpp.callback_name(a.name), i.cancelled_suffix)
            for a in i.attributes]
    lines += [l for l in listener_overrides(module) if l not in ends]
    if i.attributes:
        lines += ["", "    // The last value the host delivered for each attribute."]
    for attr in i.attributes:
        lines.append("    const %sStatus& last%s() const { return m_%s.value; }"
                     % (attr.name, cpp.capitalised(attr.name), attr.name))
    lines += ["", "protected:", "    void cancelSubscriptions() override;", ""]
    if i.attributes:
        lines.append("private:")
    for attr in i.attributes:
        lines.append("    ::qz::iface::adaptor::fcallcpp::FacadeAttribute<%sRecord> m_%s;"
                     % (attr.name, attr.name))
    lines += ["};", ""]
    lines += fcallcpp.close_namespace(module)
    return lines


def cost(first_line):
    """An operation's block holds four definitions, an attribute's three."""
    if "(Call<" in first_line:
        return 4
    if "(Registration<" in first_line:
        return 3
    return 1


def source(module):
    from .interface import result_parameters, error_parameters, parameters
    i = module.interface
    name = i.name + "Facade"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % header_path(module),
             '#include "%s"' % cpp.header(module, "convert"), ""]
    lines += fcallcpp.open_namespace(module)
    lines += ["",
              "namespace {",
              "namespace sdk = ::%s;" % cpp.namespace(module, SDK),
              "namespace mgr = ::%s;" % cpp.namespace(module, MGR),
              "using Mgr = mgr::%s;" % i.name,
              "using Host = sdk::%s;" % i.name,
              "}  // namespace", "",
              "%s::%s(const ::qz::core::Agent& agent) : SimpleFacade(agent) {}" % (name, name), "",
              "%s::~%s() { detach(); }" % (name, name), ""]
    # One block per operation (its slot and the host's three answers) and per attribute (its
    # sign-in, sign-out and the host's values).
    for op in i.operations:
        base = cpp.callback_name(op.name)
        record = "Mgr::%sRecord" % op.name
        lines.append("void %s::%s(Call<%s> call) { forwardTo(call, &Host::%s); }"
                     % (name, op.name, record, op.name))
        results = ", ".join(["callerToken"] + [f.name for f in op.results])
        lines.append("void %s::%s(%s) { answerResult<%s>(%s); }"
                     % (name, base + i.result_suffix, result_parameters(op, SDK), record, results))
        errors = ", ".join(["callerToken"] + [f.name for f in (op.error or [])])
        lines.append("void %s::%sError(%s) { answerError<%s>(%s); }"
                     % (name, base, error_parameters(op, SDK), record, errors))
        lines.append("void %s::%sNotProcessed(void* callerToken) { answerNotProcessed<%s>(callerToken); }"
                     % (name, base, record))
        lines.append("")
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        lines.append("void %s::%s(Registration<Mgr::%sRecord> registration) {"
                     % (name, cpp.sign_in_name(attr), attr.name))
        lines.append("    signIn(m_%s, registration, &Host::%s);" % (attr.name, cpp.subscribe_name(attr)))
        lines.append("}")
        lines.append("void %s::%s(Mgr::%sRecord* record) {" % (name, cpp.sign_out_name(attr), attr.name))
        lines.append("    signOut(m_%s, record, &Host::%s);" % (attr.name, cpp.unsubscribe_name(attr)))
        lines.append("}")
        fields = attr.listener_fields()
        if attr.status_record is not None:
            body = "deliverRecord(m_%s, %s);" % (attr.name, fields[0].name)
        else:
            body = "deliverValues(%s);" % ", ".join(["m_" + attr.name] + [f.name for f in fields])
        lines.append("void %s::%s(%s) { %s }" % (name, base + i.value_suffix,
                                                 parameters(fields, SDK), body))
        lines.append("")
    lines.append("void %s::cancelSubscriptions() {" % name)
    for attr in i.attributes:
        lines.append("    cancel(m_%s, &Host::%s);" % (attr.name, cpp.unsubscribe_name(attr)))
    lines.append("}")
    lines.append("")
    lines += fcallcpp.close_namespace(module)
    return fcallcpp._shortened(module, lines)
