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
             '#include "%s"' % cpp.header(module, "mgr"),
             '#include "qzgen/Slots.h"', ""]
    parts = cpp.namespace_parts(module, MGR)
    lines += ["namespace %s {" % "::".join(parts),
              "",
              "template <class Derived>",
              "class %s : public %s {" % (name, i.name),
              "public:"]
    # One line per slot (qzgen/Slots.h).
    lines += ["    QZ_GEN_FORWARD_OPERATION(%s);" % op.name for op in i.operations]
    lines += ["    QZ_GEN_FORWARD_ATTRIBUTE(%s, %s);" % (attr.name, cpp.capitalised(attr.name))
              for attr in i.attributes]
    lines += ["",
              "protected:",
              "    ~%s() = default;" % name, "",
              "private:",
              "    Derived& self() { return static_cast<Derived&>(*this); }",
              "};", "",
              "}  // namespace %s" % "::".join(parts), ""]
    return lines


def proxy_path(module):
    return "idl/proxy/%sControllerProxy.h" % module.id


def proxy_header(module):
    """The whole controller proxy of an interface whose description names its guard: "pass"
    hands every slot to the controller in every system state, "ready" hands calls on only while
    the system is Ready (others are answered with an error) and sign-ins and sign-outs always."""
    i = module.interface
    name = i.proxy_class
    interface = "::" + cpp.namespace(module, MGR) + "::" + i.name
    forwarding = "::" + cpp.namespace(module, MGR) + "::" + i.name + "Forwarding"
    call = "pass" if i.proxy_guard == "pass" else "guard"
    if i.proxy_guard == "pass":
        what = "every call and subscription goes to the controller in every system state"
    else:
        what = ("calls go to the controller only while the system is Ready (the others are "
                "answered with an error); subscriptions always")
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// %s as the main manager publishes it: %s." % (i.name, what), "",
             '#include "comm/Callback.h"',
             '#include "core/ResourcesBinder.h"',
             '#include "%s"' % header_path(module),
             '#include "mainmanager/ControllerProxy.h"', "",
             "namespace bl {", "namespace mgr {", "namespace main {", "",
             "class %s : public qz::comm::Callback<%s, qz::core::ResourcesBinder>," % (name, name),
             "    public ControllerProxy,",
             "    public %s<%s> {" % (forwarding, name),
             "public:",
             "    using Interface = %s;" % interface, "",
             "    // The controller is not owned; it outlives the proxy.",
             "    %s(const qz::core::ResourcesBinder& binder, Interface* controller)" % name,
             "        : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}",
             "",
             '    const char* getClientName() override { return "%s"; }' % name, "",
             "    template <class Tag>",
             "    void forwardCall(Call<typename Tag::Record> call) {",
             "        %s<Tag>(*m_controller, call);" % call,
             "    }",
             "    template <class Tag>",
             "    void forwardSignIn(Registration<typename Tag::Record> registration) {",
             "        passSignIn<Tag>(*m_controller, registration);",
             "    }",
             "    template <class Tag>",
             "    void forwardSignOut(typename Tag::Record* record) {",
             "        passSignOut<Tag>(*m_controller, record);",
             "    }", "",
             "private:",
             "    Interface* const m_controller;",
             "};", "",
             "}  // namespace main", "}  // namespace mgr", "}  // namespace bl", ""]
    return lines
