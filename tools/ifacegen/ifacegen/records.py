"""Records and enumerations of a module on both sides, their equality and their conversions."""

from . import cpp
from .cpp import MGR, SDK
from .model import BOUNDS, Enum, Record, Variant


def declare_types(module, side):
    """Declarations of the module's types in their collections' namespaces on one side."""
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        parts = cpp.namespace_parts(module, side) + collection.split("::")
        lines += cpp.open_namespace(parts)
        if any(isinstance(declared, Record) for declared in types):
            lines += EQUALITY_USING
        # A blank line between blocks; none between one-line declarations.
        previous = EQUALITY_USING * 2 if lines[-1] == EQUALITY_USING[-1] else None
        for declared in types:
            if isinstance(declared, Enum):
                block = declare_enum(declared)
            elif isinstance(declared, Record):
                context = cpp.Context(module, side, collection,
                                      [f.member for f in declared.fields] + [declared.name])
                block = declare_record(declared.name, declared.fields, side, context,
                                       declared.fields_constructor)
            else:
                block = declare_variant(declared, side, cpp.Context(module, side, collection))
            if previous is not None and (len(previous) > 1 or len(block) > 1):
                lines.append("")
            lines += block
            previous = block
        lines += cpp.close_namespace(parts)
        lines.append("")
    return lines


# clang-format's column limit (generator.STYLE).
COLUMNS = 100


def declare_enum(enum):
    """On one line where it fits (types are declared at namespace level), else one enumerator
    a line."""
    underlying = {"i32": "std::int32_t", "u32": "std::uint32_t"}[enum.underlying]
    enumerators = ["%s = %s" % (n, cpp.integer_literal(v, enum.underlying)) for n, v in enum.values]
    one_line = "enum class %s : %s { %s };" % (enum.name, underlying, ", ".join(enumerators))
    if len(one_line) <= COLUMNS:
        return [one_line]
    lines = ["enum class %s : %s {" % (enum.name, underlying)]
    for name, value in enum.values:
        lines.append("    %s = %s," % (name, cpp.integer_literal(value, enum.underlying)))
    lines.append("};")
    return lines


def declare_record(name, fields, side, context=None, fields_constructor=False):
    if not fields:
        # An empty record's table comes from its base.
        return ["struct %s : ::qz::gen::NoFields {};" % name]
    lines = ["struct %s {" % name]
    if context is not None:
        context = cpp.Context(context.module, context.side, context.collection,
                              context.members | {f.member for f in fields} | {name})
    if fields_constructor:
        lines += fields_constructor_lines(name, fields, side, context)
    for f in fields:
        init = cpp.initialiser(f, side, context)
        t = cpp.type_name(f.type, side, context)
        lines.append("    %s %s%s;" % (t, f.member, "" if init is None else " = " + init))
    lines += field_table(name, fields)
    lines.append("};")
    return lines


def fields_constructor_lines(name, fields, side, context):
    """The default constructor and one taking every field in declaration order (by the passing
    rule), which the conversions build the record through (qzgen/Convert.h: qzFromFields)."""
    parameters = ", ".join(cpp.parameter(f, side, context=context) for f in fields)
    members = ", ".join("%s(%s)" % (f.member, f.name) for f in fields)
    return ["    using qzFromFields = void;",
            "    %s() = default;" % name,
            "    %s(%s)" % (name, parameters),
            "        : %s {}" % members,
            ""]


# The most fields QZ_FIELDS of qzgen/Fields.h takes.
FIELDS_MACRO_LIMIT = 48


def field_table(name, fields):
    """The record's field table (qzgen/Fields.h): a friend template found by argument-dependent
    lookup, so that only a source that walks the fields instantiates it. One line of QZ_FIELDS,
    written out where a field is sensitive or its member is not named as the field."""
    if len(fields) <= FIELDS_MACRO_LIMIT and not any(
            f.sensitive or f.bound or f.member != f.name for f in fields):
        return ["    QZ_FIELDS(%s);" % ", ".join([name] + [f.name for f in fields])]
    entries = ", ".join(_entry(name, f) for f in fields)
    return ["    template <typename Visit>",
            # "struct": a field may carry the record's own name.
            "    friend auto qzFields(const struct %s*, Visit&& visit) { return visit(%s); }"
            % (name, entries)]


def _entry(record, f):
    if f.bound:
        return '::qz::gen::bounded("%s", &%s::%s, %s, ::qz::gen::%s)' % (
            f.name, record, f.member, "true" if f.sensitive else "false", BOUNDS[f.bound])
    return '::qz::gen::%s("%s", &%s::%s)' % ("secret" if f.sensitive else "field", f.name,
                                            record, f.member)


def equality_declaration(name, friend=False):
    """Records compare field by field through their table; nothing per record."""
    return []


# The generic equality of qzgen/Fields.h, named in every namespace that declares records.
EQUALITY_USING = ["using ::qz::gen::operator==, ::qz::gen::operator!=;"]


def declare_variant(variant, side, context=None):
    alternatives = ", ".join(cpp.type_name(a.type, side, context) for a in variant.alternatives)
    lines = ["// Alternatives by index: %s." % ", ".join(
        "%d %s" % (i, a.name) for i, a in enumerate(variant.alternatives))]
    lines.append("using %s = std::variant<%s>;" % (variant.name, alternatives))
    return lines


def equality_definition(name, fields):
    """Equality is the generic one of the field table."""
    return []


def in_namespaces(parts, body):
    if not body:
        return []
    return cpp.open_namespace(parts) + body + cpp.close_namespace(parts) + [""]


def per_collection(module, side, define):
    """Definitions grouped in the namespaces of their declarations."""
    lines = []
    for collection, types in cpp.grouped_by_collection(cpp.declared_on(module.types, side)):
        body = []
        for declared in types:
            body += define(declared)
        lines += in_namespaces(cpp.namespace_parts(module, side) + collection.split("::"), body)
    return lines


def converter_name(side_from):
    """Conversions are named after their target: toSdk takes a manager-side value."""
    return "toSdk" if side_from == MGR else "toMgr"


def twin_alias(side_to):
    """The namespace alias, in a collection's namespace of one side, of the same collection on
    the other side (declared in the convert header)."""
    return "sdkSide" if side_to == SDK else "mgrSide"


def twin(declared, side_to):
    return "%s::%s" % (twin_alias(side_to), declared.name)


def declare_conversions(module, side_from):
    """Conversions of the module's types from one side, declared in that side's namespaces so
    that argument-dependent lookup finds them wherever a value of the type is at hand."""
    name = converter_name(side_from)
    side_to = cpp.other(side_from)
    lines = []
    # A client-side-only record is the same type on both sides: nothing to convert.
    twins = [t for t in module.types if not t.sdk_only]
    for collection, types in cpp.grouped_by_collection(twins):
        parts = cpp.namespace_parts(module, side_from) + collection.split("::")
        lines += cpp.open_namespace(parts)
        lines.append("namespace %s = ::%s;" % (twin_alias(side_to), "::".join(
            cpp.namespace_parts(module, side_to) + collection.split("::"))))
        for declared in types:
            target = twin(declared, side_to)
            if isinstance(declared, Enum):
                lines.append("QZ_CONVERT_ENUM(%s, %s, %s);" % (name, declared.name, target))
            else:
                lines.append("QZ_DECLARE_CONVERT_RECORD(%s, %s, %s);" % (name, declared.name, target))
        lines += cpp.close_namespace(parts) + [""]
    return lines


class Counter:
    def __init__(self):
        self.n = 0

    def next(self):
        self.n += 1
        return self.n


def convert_statements(from_expr, to_expr, type_ref, side_from, counter, indent="    "):
    """Statements that convert one value of a type from one side to the other (the generic
    conversion of qzgen/Convert.h for anything but a scalar)."""
    side_to = cpp.other(side_from)
    if type_ref.is_primitive():
        return [indent + "%s = %s;" % (to_expr, from_expr)]
    if type_ref.is_enum():
        return [indent + "%s = static_cast<%s>(%s);"
                % (to_expr, cpp.qualified(type_ref.declared, side_to), from_expr)]
    if type_ref.is_record() and type_ref.declared.sdk_only:
        return [indent + "%s = %s;" % (to_expr, from_expr)]
    return [indent + "::qz::gen::convert(%s, %s);" % (from_expr, to_expr)]


def define_conversions(module, side_from):
    name = converter_name(side_from)
    side_to = cpp.other(side_from)

    def define(declared):
        if isinstance(declared, Enum) or declared.sdk_only:
            return []
        return ["QZ_CONVERT_RECORD(%s, %s, %s);" % (name, declared.name, twin(declared, side_to))]

    return per_collection(module, side_from, define)


def define_equality(module, side):
    """Equality is the generic one of the field table."""
    return []


def sdk_header_includes(module):
    includes = ['#include "%s"' % cpp.header(m, "sdk") for m in module.imports]
    return includes


def mgr_header_includes(module):
    return ['#include "%s"' % cpp.header(m, "mgr") for m in module.imports]


def convert_header(module):
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// Conversions between this module's manager-side and client-side types (qzgen/Convert.h).",
             "",
             '#include "%s"' % cpp.header(module, "mgr"),
             '#include "%s"' % cpp.header(module, "sdk"),
             '#include "qzgen/Convert.h"']
    lines += ['#include "%s"' % cpp.header(m, "convert") for m in module.imports]
    lines.append("")
    for side in (MGR, SDK):
        lines += declare_conversions(module, side)
    return lines


def module_source(module, interface_equality):
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % cpp.header(module, "convert"), ""]
    for side in (SDK, MGR):
        lines += define_equality(module, side)
    lines += interface_equality
    lines += define_conversions(module, MGR)
    lines += define_conversions(module, SDK)
    return lines
