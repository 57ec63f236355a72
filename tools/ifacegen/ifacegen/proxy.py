"""The forwarding skeleton of a controller proxy: a class template that implements every slot
of the manager-side interface by handing the call, sign-in or sign-out with its tag to the
proxy class (CRTP), which decides per tag whether to pass it to its controller or to guard it.
The proxy class itself stays hand-written: its controller, its guard and its lifecycle role."""

from . import cpp
from .cpp import MGR


def header_path(module):
    return "idl/proxy/%sForwarding.h" % module.id


def header(module):
    i = module.interface
    name = i.name + "Forwarding"
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// Every slot of %s handed with its tag to the proxy class Derived, which" % i.name,
             "// provides forwardCall<Tag>(call), forwardSignIn<Tag>(registration) and",
             "// forwardSignOut<Tag>(record).", "",
             '#include "%s"' % cpp.header(module, "mgr"), ""]
    parts = cpp.namespace_parts(module, MGR)
    lines += cpp.open_namespaces(parts)
    lines += ["",
              "template <class Derived>",
              "class %s : public %s {" % (name, i.name),
              "public:"]
    for op in i.operations:
        lines.append("    void %s(Call<%sRecord> call) override {" % (op.name, op.name))
        lines.append("        self().template forwardCall<%sOperation>(call);" % op.name)
        lines.append("    }")
    for attr in i.attributes:
        lines.append("    void %s(Registration<%sRecord> registration) override {"
                     % (cpp.sign_in_name(attr), attr.name))
        lines.append("        self().template forwardSignIn<%sAttribute>(registration);" % attr.name)
        lines.append("    }")
        lines.append("    void %s(%sRecord* record) override {" % (cpp.sign_out_name(attr), attr.name))
        lines.append("        self().template forwardSignOut<%sAttribute>(record);" % attr.name)
        lines.append("    }")
    lines += ["",
              "protected:",
              "    ~%s() = default;" % name, "",
              "private:",
              "    Derived& self() { return static_cast<Derived&>(*this); }",
              "};", ""]
    lines += cpp.close_namespaces(parts)
    return lines
