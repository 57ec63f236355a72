"""The facade of an interface that a host implements: serves the manager-side interface by
forwarding to the host's client-side object, on the generic SimpleFacade template. Each slot
hands the fields of the call's argument to the host method, each listener callback the host's
answer or value to the fields of the manager-side record, through the records' field tables."""

from . import cpp, fcallcpp
from .cpp import MGR, SDK
from .interface import error_parameters, parameters, result_parameters
from .testing import MAX_PARAMETERS


def _cap(name):
    return cpp.callback_name(name)[len("on"):]


def _short(op):
    """Whether an operation's answers are short enough for the one-line forms."""
    return len(op.results) <= MAX_PARAMETERS and len(op.error or []) <= MAX_PARAMETERS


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
              "    ~%s() override;" % name, ""]
    # Per operation its slot and the host's answers, per attribute its sign-in and sign-out,
    # the host's values and the last of them (fcallcpp/SimpleFacade.h). The ends of the host's
    # subscriptions keep the listener's empty default: the facade's subscribers stay.
    for op in i.operations:
        if _short(op):
            lines.append("    QZ_FCALLCPP_FACADE_OPERATION(%s, %s, %s, %d, %d);" % (
                op.name, _cap(op.name), i.result_suffix, len(op.results), len(op.error or [])))
            continue
        base = cpp.callback_name(op.name)
        lines += ["    void %s(Call<%sRecord> call) override;" % (op.name, op.name),
                  "    void %s(%s) override;" % (base + i.result_suffix, result_parameters(op, SDK)),
                  "    void %sError(%s) override;" % (base, error_parameters(op, SDK)),
                  "    void %sNotProcessed(void* callerToken) override;" % base]
    for attr in i.attributes:
        fields = attr.listener_fields()
        if len(fields) <= MAX_PARAMETERS:
            lines.append("    QZ_FCALLCPP_FACADE_ATTRIBUTE(%s, %s, %s, %d);" % (
                attr.name, cpp.capitalised(attr.name), i.value_suffix, len(fields)))
            continue
        base = cpp.callback_name(attr.name)
        lines += ["    void %s(Registration<%sRecord> registration) override;"
                  % (cpp.sign_in_name(attr), attr.name),
                  "    void %s(%sRecord* record) override;" % (cpp.sign_out_name(attr), attr.name),
                  "    void %s(%s) override;" % (base + i.value_suffix, parameters(fields, SDK)),
                  "    const %sStatus& last%s() const { return m_%s.value; }"
                  % (attr.name, cpp.capitalised(attr.name), attr.name), "", "private:",
                  "    ::qz::iface::adaptor::fcallcpp::FacadeAttribute<%sRecord> m_%s;"
                  % (attr.name, attr.name), "", "public:"]
    lines += ["", "protected:", "    void cancelSubscriptions() override;"]
    lines += ["};", ""]
    lines += fcallcpp.close_namespace(module)
    return lines


def cost(line):
    """An operation's line holds four definitions, an attribute's three."""
    if "QZ_FCALLCPP_FORWARD_OPERATION" in line:
        return 4
    if "QZ_FCALLCPP_FORWARD_" in line:
        return 3
    return 1


def source(module):
    i = module.interface
    name = i.name + "Facade"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % header_path(module),
             '#include "%s"' % cpp.header(module, "convert"), ""]
    lines += fcallcpp.open_namespace(module)
    # The records are the facade's members (it derives from the manager-side interface), the
    # host's interface is ClientInterface.
    unsubscribe = ""
    if i.facade_unsubscribe == "at-last-sign-out":
        unsubscribe = ", ::qz::iface::adaptor::fcallcpp::FacadeUnsubscribe::AT_LAST_SIGN_OUT"
    lines += ["",
              "%s::%s(const ::qz::core::Agent& agent) : SimpleFacade(agent%s) {}"
              % (name, name, unsubscribe), "",
              "%s::~%s() { detach(); }" % (name, name), ""]
    # One line per operation (its slot and the host's three answers) and per attribute (its
    # sign-in, sign-out and the host's values).
    for op in i.operations:
        record = "%sRecord" % op.name
        if _short(op):
            lines.append("QZ_FCALLCPP_FORWARD_OPERATION(%s, %s, %s, %s, %d, %d);" % (
                name, op.name, _cap(op.name), i.result_suffix, len(op.results), len(op.error or [])))
            continue
        base = cpp.callback_name(op.name)
        lines.append("void %s::%s(Call<%s> call) { forwardTo(call, &ClientInterface::%s); }"
                     % (name, op.name, record, op.name))
        results = ", ".join(["callerToken"] + [f.name for f in op.results])
        lines.append("void %s::%s(%s) { answerResult<%s>(%s); }"
                     % (name, base + i.result_suffix, result_parameters(op, SDK), record, results))
        errors = ", ".join(["callerToken"] + [f.name for f in (op.error or [])])
        lines.append("void %s::%sError(%s) { answerError<%s>(%s); }"
                     % (name, base, error_parameters(op, SDK), record, errors))
        lines.append("void %s::%sNotProcessed(void* callerToken) { answerNotProcessed<%s>(callerToken); }"
                     % (name, base, record))
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        cap = cpp.capitalised(attr.name)
        fields = attr.listener_fields()
        if attr.status_record is not None:
            lines.append("QZ_FCALLCPP_FORWARD_RECORD_ATTRIBUTE(%s, %s, %s, %s);"
                         % (name, attr.name, cap, i.value_suffix))
            continue
        if len(fields) <= MAX_PARAMETERS:
            lines.append("QZ_FCALLCPP_FORWARD_ATTRIBUTE(%s, %s, %s, %s, %d);"
                         % (name, attr.name, cap, i.value_suffix, len(fields)))
            continue
        lines.append("QZ_FCALLCPP_FORWARD_SIGN_IN(%s, %s, %s);" % (name, attr.name, cap))
        body = "deliverValues(%s);" % ", ".join(["m_" + attr.name] + [f.name for f in fields])
        lines.append("void %s::%s(%s) { %s }" % (name, base + i.value_suffix,
                                                 parameters(fields, SDK), body))
    lines.append("")
    lines.append("void %s::cancelSubscriptions() {" % name)
    for attr in i.attributes:
        lines.append("    cancel(m_%s, &ClientInterface::%s);" % (attr.name, cpp.unsubscribe_name(attr)))
    lines.append("}")
    lines.append("")
    lines += fcallcpp.close_namespace(module)
    return lines
