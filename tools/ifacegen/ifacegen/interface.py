"""The three interface classes of an interface module: the manager-side interface with its
argument, result and status records and its operation and attribute tags, the client-side
interface with its listener, in declaration order."""

from . import cpp, records
from .cpp import MGR, SDK
from .model import capitalised


def mgr_members(i):
    names = {i.name, "Call", "Registration", "Interface", "InterfaceBase", "OPERATION_COUNT",
             "ATTRIBUTE_COUNT", "Operation", "Attribute"}
    for op in i.operations:
        names |= {op.name, op.name + "Arg", op.name + "Res", op.name + "Err", op.name + "Record",
                  op.name + "Operation"}
    for attr in i.attributes:
        names |= {attr.name + "Status", attr.name + "Record", attr.name + "Attribute",
                  cpp.sign_in_name(attr), cpp.sign_out_name(attr)}
    return names


def sdk_members(i):
    names = {i.name, "I" + i.name, "IListener", "reset", "addListener", "removeListener",
             "dispatchNext", "onAvailable", "onUnavailable", "notifyPending", "detail",
             "ClientObject", "Operations"}
    for op in i.operations:
        base = cpp.callback_name(op.name)
        names |= {op.name, base + i.result_suffix, base + "Error", base + "NotProcessed"}
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        names |= {cpp.subscribe_name(attr), cpp.unsubscribe_name(attr), base + i.value_suffix,
                  base + i.cancelled_suffix}
    return names


def nested_aliases(module, side, members):
    """The types of the interface's nested collections, named inside an interface class as
    well; a name the class already uses for something of its own is left out."""
    lines = []
    for declared in module.types:
        if declared.collection in module.interface.nested and declared.name not in members:
            lines.append("    using %s = %s;" % (declared.name, cpp.qualified(declared, side)))
    return lines + ([""] if lines else [])


def mgr_interface(module):
    i = module.interface
    name = i.name
    context = cpp.Context(module, MGR, None, mgr_members(i))
    lines = ["// The %s interface as managers serve and call it (comm/Interface.h): a slot per" % name,
             "// operation taking its call handle, then a sign-in and a sign-out per attribute.",
             "class %s : public ::qz::comm::Interface {" % name, "public:"]
    lines += nested_aliases(module, MGR, mgr_members(i))
    for op in i.operations:
        lines += ["    " + l for l in records.declare_record(op.name + "Arg", op.arguments, MGR, context)]
        lines += ["    " + l for l in records.declare_record(op.name + "Res", op.results, MGR, context)]
        if op.error is not None:
            lines += ["    " + l for l in records.declare_record(op.name + "Err", op.error, MGR, context)]
            lines.append("    using %sRecord = Operation<%sArg, %sRes, %sErr>;"
                         % (op.name, op.name, op.name, op.name))
        else:
            lines.append("    using %sRecord = Operation<%sArg, %sRes>;"
                         % (op.name, op.name, op.name))
        lines.append("")
    for attr in i.attributes:
        lines += ["    " + l for l in records.declare_record(attr.name + "Status", attr.status, MGR,
                                                                 context)]
        lines.append("    using %sRecord = Attribute<%sStatus>;"
                     % (attr.name, attr.name))
        lines.append("")
    for op in i.operations:
        lines.append("    virtual void %s(Call<%sRecord> call) = 0;" % (op.name, op.name))
    for attr in i.attributes:
        lines.append("    virtual void %s(Registration<%sRecord> registration) = 0;"
                     % (cpp.sign_in_name(attr), attr.name))
        lines.append("    virtual void %s(%sRecord* record) = 0;" % (cpp.sign_out_name(attr), attr.name))
    lines.append("")
    lines.append("    // Tags of the generic call and subscription code (qzgen/Tags.h).")
    for index, op in enumerate(i.operations):
        lines.append("    QZ_OPERATION_TAG(%sOperation, %d, %s, %s);" % (op.name, index, name, op.name))
    for index, attr in enumerate(i.attributes):
        lines += attribute_tag(name, index, attr)
    lines += ["", "    // Every tag, in declaration order.",
              "    using OperationTags = ::std::tuple<%s>;"
              % ", ".join("%sOperation" % op.name for op in i.operations),
              "    using AttributeTags = ::std::tuple<%s>;"
              % ", ".join("%sAttribute" % attr.name for attr in i.attributes)]
    lines += ["", "    static constexpr int OPERATION_COUNT = %d;" % len(i.operations),
              "    static constexpr int ATTRIBUTE_COUNT = %d;" % len(i.attributes),
              "", "protected:", "    ~%s() = default;" % name, "};", ""]
    lines += records.EQUALITY_USING + [""]
    for op in i.operations:
        lines += records.equality_declaration("%s::%sArg" % (name, op.name))
        lines += records.equality_declaration("%s::%sRes" % (name, op.name))
        if op.error is not None:
            lines += records.equality_declaration("%s::%sErr" % (name, op.name))
    for attr in i.attributes:
        lines += records.equality_declaration("%s::%sStatus" % (name, attr.name))
    return lines


def attribute_tag(name, index, attr):
    """One line where the slots' names follow from the attribute's (signIn<Name>); written out
    where the name starts in lower case."""
    if cpp.sign_in_name(attr) == "signIn" + attr.name:
        return ["    QZ_ATTRIBUTE_TAG(%sAttribute, %d, %s, %s);" % (attr.name, index, name, attr.name)]
    return ["    struct %sAttribute : ::qz::gen::AttributeTag<%d, &%s::%s, &%s::%s> {"
            % (attr.name, index, name, cpp.sign_in_name(attr), name, cpp.sign_out_name(attr)),
            '        static constexpr const char* NAME = "%s";' % attr.name, "    };"]


def mgr_interface_equality(module):
    i = module.interface
    body = []
    for op in i.operations:
        body += records.equality_definition("%s::%sArg" % (i.name, op.name), op.arguments)
        body += records.equality_definition("%s::%sRes" % (i.name, op.name), op.results)
        if op.error is not None:
            body += records.equality_definition("%s::%sErr" % (i.name, op.name), op.error)
    for attr in i.attributes:
        body += records.equality_definition("%s::%sStatus" % (i.name, attr.name), attr.status)
    return records.in_namespaces(cpp.namespace_parts(module, MGR), body)


def parameters(fields, side, extra_before=(), extra_after=(), context=None):
    return ", ".join(list(extra_before) + [cpp.parameter(f, side, context=context) for f in fields]
                     + list(extra_after))


def result_parameters(op, side, context=None):
    return parameters(op.results, side, extra_before=["void* callerToken"], context=context)


def error_parameters(op, side, context=None):
    return parameters(op.error or [], side, extra_before=["void* callerToken"], context=context)


def sdk_interface(module):
    i = module.interface
    name = i.name
    detail = "I" + name
    context = cpp.Context(module, SDK, None, sdk_members(i))
    lines = ["namespace detail {",
             "// The %s operations and subscriptions of an in-process client object; each" % name,
             "// operation returns at once and its answer reaches every listener as one callback.",
             "class %s {" % detail, "public:"]
    lines += nested_aliases(module, SDK, sdk_members(i))
    lines += ["    class IListener {", "    public:"]
    for op in i.operations:
        base = cpp.callback_name(op.name)
        lines.append("        virtual void %s(%s) {}" % (base + i.result_suffix, result_parameters(op, SDK, context)))
        lines.append("        virtual void %sError(%s) {}"
                     % (base, error_parameters(op, SDK, context)))
        lines.append("        virtual void %sNotProcessed(void* callerToken) {}" % base)
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        lines.append("        virtual void %s(%s) {}"
                     % (base + i.value_suffix, parameters(attr.listener_fields(), SDK, context=context)))
        lines.append("        virtual void %s%s() {}" % (base, i.cancelled_suffix))
    lines += ["", "    protected:", "        ~IListener() = default;", "    };", ""]
    for op in i.operations:
        lines.append("    virtual void %s(%s) = 0;"
                     % (op.name, parameters(op.arguments, SDK, extra_after=["void* callerToken"],
                                            context=context)))
    for attr in i.attributes:
        lines.append("    virtual void %s() = 0;" % cpp.subscribe_name(attr))
        lines.append("    virtual void %s() = 0;" % cpp.unsubscribe_name(attr))
    lines += ["", "protected:", "    ~%s() = default;" % detail, "};", "}  // namespace detail", ""]
    lines += ["// The in-process client object of %s (qzgen/ClientObject.h)." % name,
              "class %s : public ::qz::gen::ClientObject<%s, detail::%s> {" % (name, name, detail),
              "protected:", "    ~%s() = default;" % name, "};", ""]
    return lines


def listener_overrides(module):
    """Declarations overriding every operation and attribute callback of the listener, in slot
    order (availability and the pending hook excepted)."""
    i = module.interface
    lines = []
    for op in i.operations:
        base = cpp.callback_name(op.name)
        lines.append("    void %s(%s) override;" % (base + i.result_suffix, result_parameters(op, SDK)))
        lines.append("    void %sError(%s) override;" % (base, error_parameters(op, SDK)))
        lines.append("    void %sNotProcessed(void* callerToken) override;" % base)
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        lines.append("    void %s(%s) override;" % (base + i.value_suffix, parameters(attr.listener_fields(), SDK)))
        lines.append("    void %s%s() override;" % (base, i.cancelled_suffix))
    return lines


def check_parameter_names(module):
    """The caller token's name must stay free among the parameters."""
    from .model import DescriptionError
    i = module.interface
    for op in i.operations:
        for fields in (op.arguments, op.results, op.error or []):
            for f in fields:
                if f.name == "callerToken":
                    raise DescriptionError("%s: operation %s: a field may not be named callerToken"
                                           % (module.path, op.name))
    return True


def listener_callbacks(module):
    """Names of every listener callback in slot order (for tests of the generator)."""
    i = module.interface
    names = []
    for op in i.operations:
        base = cpp.callback_name(op.name)
        names += [base + i.result_suffix, base + "Error", base + "NotProcessed"]
    for attr in i.attributes:
        base = cpp.callback_name(attr.name)
        names += [base + i.value_suffix, base + i.cancelled_suffix]
    return names + ["onAvailable", "onUnavailable", "notifyPending"]


__all__ = ["mgr_interface", "mgr_interface_equality", "sdk_interface", "capitalised"]
