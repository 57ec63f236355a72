"""The facade of an interface that a host implements: serves the manager-side interface by
forwarding to the host's client-side object, on the generic SimpleFacade template. Each slot
converts the call's argument into the host method's parameters; each listener callback converts
the host's answer or value back into the manager-side record."""

from . import cpp, fcallcpp, records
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
    parts = cpp.adaptor_namespace_parts(module)
    lines += cpp.open_namespaces(parts)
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
    lines += listener_overrides(module)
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
    lines += cpp.close_namespaces(parts)
    return lines


def _to_host(op):
    """Statements turning the call's argument into the host method's parameters."""
    lines = []
    args = []
    counter = records.Counter()
    for f in op.arguments:
        if f.type.is_primitive() and f.type.name != "string":
            args.append("argument.%s" % f.name)
            continue
        if f.type.is_enum():
            args.append("static_cast<%s>(argument.%s)" % (cpp.qualified(f.type.declared, SDK),
                                                           f.name))
            continue
        # Copies: the call may be answered, and its record freed, while the host still runs.
        local = "value%d" % counter.next()
        lines.append("        %s %s;" % (cpp.type_name(f.type, SDK), local))
        lines += records.convert_statements("argument." + f.name, local, f.type, MGR, counter,
                                            "        ")
        args.append(local)
    lines.append("        host.%s(%s);" % (op.name, ", ".join(args + ["token"])))
    return lines


def _fill(fields, target, sources, counter, indent):
    lines = []
    for f, source in zip(fields, sources):
        lines += records.convert_statements(source, "%s.%s" % (target, f.name), f.type, SDK,
                                            counter, indent)
    return lines


def source(module):
    from .interface import result_parameters, error_parameters, parameters
    i = module.interface
    name = i.name + "Facade"
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % header_path(module),
             '#include "%s"' % cpp.header(module, "convert"), ""]
    parts = cpp.adaptor_namespace_parts(module)
    lines += cpp.open_namespaces(parts)
    lines += ["",
              "namespace {",
              "namespace sdk = ::%s;" % cpp.namespace(module, SDK),
              "namespace mgr = ::%s;" % cpp.namespace(module, MGR),
              "using Mgr = mgr::%s;" % i.name,
              "using Host = sdk::%s;" % i.name,
              "}  // namespace", "",
              "%s::%s(const ::qz::core::Agent& agent) : SimpleFacade(agent) {}" % (name, name), "",
              "%s::~%s() { detach(); }" % (name, name), ""]
    for op in i.operations:
        lines.append("void %s::%s(Call<Mgr::%sRecord> call) {" % (name, op.name, op.name))
        unused = "" if op.arguments else "/*argument*/"
        lines.append("    forward(call, [](Host& host, const Mgr::%sArg& %s, void* token) {"
                     % (op.name, unused or "argument"))
        lines += _to_host(op)
        lines.append("    });")
        lines.append("}")
        lines.append("")
    for attr in i.attributes:
        lines.append("void %s::%s(Registration<Mgr::%sRecord> registration) {"
                     % (name, cpp.sign_in_name(attr), attr.name))
        lines.append("    signIn(m_%s, registration, &Host::%s);" % (attr.name, cpp.subscribe_name(attr)))
        lines.append("}")
        lines.append("")
        lines.append("void %s::%s(Mgr::%sRecord* record) {" % (name, cpp.sign_out_name(attr), attr.name))
        lines.append("    signOut(m_%s, record, &Host::%s);" % (attr.name, cpp.unsubscribe_name(attr)))
        lines.append("}")
        lines.append("")
    for op in i.operations:
        base = cpp.callback_name(op.name)
        record = "Mgr::%sRecord" % op.name
        counter = records.Counter()
        lines.append("void %s::%s(%s) {" % (name, base + i.result_suffix, result_parameters(op, SDK)))
        if op.results:
            lines.append("    answer<%s>(callerToken, %s::STATUS_RESULT, [&](%s& pendingCall) {"
                         % (record, record, record))
            lines += _fill(op.results, "pendingCall.m_Result", [f.name for f in op.results],
                           counter, "        ")
            lines.append("    });")
        else:
            lines.append("    answer<%s>(callerToken, %s::STATUS_RESULT, [](%s&) {});"
                         % (record, record, record))
        lines.append("}")
        lines.append("")
        lines.append("void %s::%sError(%s) {" % (name, base, error_parameters(op, SDK)))
        if op.error:
            lines.append("    answer<%s>(callerToken, %s::STATUS_ERROR, [&](%s& pendingCall) {"
                         % (record, record, record))
            lines += _fill(op.error, "pendingCall.m_Error", [f.name for f in op.error], counter,
                           "        ")
            lines.append("    });")
        else:
            lines.append("    answer<%s>(callerToken, %s::STATUS_ERROR, [](%s&) {});"
                         % (record, record, record))
        lines.append("}")
        lines.append("")
        lines.append("void %s::%sNotProcessed(void* callerToken) { answerNotProcessed<%s>(callerToken); }"
                     % (name, base, record))
        lines.append("")
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        counter = records.Counter()
        fields = attr.listener_fields()
        lines.append("void %s::%s(%s) {" % (name, base + i.value_suffix, parameters(fields, SDK)))
        if attr.status:
            lines.append("    deliver(m_%s, [&](Mgr::%sStatus& lastValue) {" % (attr.name, attr.name))
            if attr.status_record is not None:
                sources = ["%s.%s" % (fields[0].name, f.name) for f in attr.status]
            else:
                sources = [f.name for f in attr.status]
            lines += _fill(attr.status, "lastValue", sources, counter, "        ")
            lines.append("    });")
        else:
            lines.append("    deliver(m_%s, [](Mgr::%sStatus&) {});" % (attr.name, attr.name))
        lines.append("}")
        lines.append("")
        lines.append("// The host ended its subscription; the facade's subscribers stay.")
        lines.append("void %s::%s%s() {}" % (name, base, i.cancelled_suffix))
        lines.append("")
    lines.append("void %s::cancelSubscriptions() {" % name)
    for attr in i.attributes:
        lines.append("    cancel(m_%s, &Host::%s);" % (attr.name, cpp.unsubscribe_name(attr)))
    lines.append("}")
    lines.append("")
    lines += cpp.close_namespaces(parts)
    return fcallcpp._shortened(module, lines)
