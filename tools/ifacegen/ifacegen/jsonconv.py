"""JSON conversions of a module's types: toJson/fromJson per enumeration, record and variant on
both sides, and for an interface module per argument, result, error and status record. Keys are
the fields' JSON keys verbatim, enumerations travel by name, vectors as arrays, records without
fields as null; a reader requires every key (validity flags included) and ignores unknown keys."""

from . import cpp, model
from .cpp import MGR, SDK
from .model import Enum, Record

NAMESPACE = ["qz", "iface", "adaptor", "jsonws"]

# Records that reach the system from peers and carry data a peer must not choose: the image's
# data pointer is never taken from a peer nor sent with a real address, and a peer cannot hand
# an image over as shared memory.
PEER_RULES = {
    (("com", "quellor", "navigation"), "InfoTypes::Image"): {
        "ignored": {"imageDataPtr"},
        "refused": {"transfer": ("SHM",)},
    },
}


def header_path(module):
    return cpp.header(module, "jsonws")


def source_path(module):
    return "idl/src/%sJson.cpp" % module.id


def interface_records(module):
    """(C++ name below the manager-side package, fields) of each record of the interface."""
    i = module.interface
    if not i:
        return []
    out = []
    for op in i.operations:
        out.append((op.name + "Arg", op.arguments))
        out.append((op.name + "Res", op.results))
        if op.error is not None:
            out.append((op.name + "Err", op.error))
    for attr in i.attributes:
        out.append((attr.name + "Status", attr.status))
    return ["%s::%s" % (i.name, name) for name, _ in out], [fields for _, fields in out]


def _interface_pairs(module):
    if not module.interface:
        return []
    names, fields = interface_records(module)
    prefix = "::" + cpp.namespace(module, MGR) + "::"
    return [(prefix + n, f) for n, f in zip(names, fields)]


def _element_type(type_ref, side):
    return cpp.type_name(type_ref, side)


def write_call(target, value, type_ref, side):
    """A bool expression writing value into the JSON lvalue target."""
    if type_ref.is_vector():
        return "writeArray(%s, %s, %s)" % (target, value, writer_lambda(type_ref.element, side))
    if type_ref.is_map():
        return "writePairs(%s, %s, %s, %s)" % (target, value, writer_lambda(type_ref.key, side),
                                               writer_lambda(type_ref.element, side))
    return "toJson(%s, %s)" % (target, value)


def read_call(source, target, type_ref, side):
    if type_ref.is_vector():
        return "readArray(%s, %s, %s)" % (source, target, reader_lambda(type_ref.element, side))
    if type_ref.is_map():
        return "readPairs(%s, %s, %s, %s)" % (source, target, reader_lambda(type_ref.key, side),
                                              reader_lambda(type_ref.element, side))
    return "fromJson(%s, %s)" % (source, target)


def writer_lambda(type_ref, side):
    # Concrete parameter types: the call inside is resolved here, where every converter of the
    # module and its imports is declared.
    return "[](Json::Value& j, const %s& v) { return %s; }" % (
        _element_type(type_ref, side), write_call("j", "v", type_ref, side))


def reader_lambda(type_ref, side):
    return "[](const Json::Value& j, %s& v) { return %s; }" % (
        _element_type(type_ref, side), read_call("j", "v", type_ref, side))


def _key(text):
    return cpp.string_literal(text)


def declarations(module):
    lines = []
    for side in (SDK, MGR):
        for declared in cpp.declared_on(module.types, side):
            macro = "QZ_JSONWS_DECLARE_ENUM" if isinstance(declared, Enum) else "QZ_JSONWS_DECLARE"
            lines.append("%s(%s);" % (macro, cpp.qualified(declared, side)))
        lines.append("")
    for q, _ in _interface_pairs(module):
        lines.append("QZ_JSONWS_DECLARE(%s);" % q)
    return lines


def header(module):
    lines = [cpp.source_header_line(module), "#pragma once", "",
             "// JSON form of this module's records and enumerations (both sides), overloads of the",
             "// shared field kinds of jsonws/Kinds.h.", "",
             '#include "jsonws/Kinds.h"',
             '#include "jsonws/Sensitive.h"',
             '#include "%s"' % cpp.header(module, "sdk"),
             '#include "%s"' % cpp.header(module, "mgr")]
    lines += ['#include "%s"' % header_path(m) for m in module.imports]
    lines += ["", "#include <json/value.h>", ""]
    lines += cpp.open_namespace(NAMESPACE)
    lines.append("")
    lines += declarations(module)
    lines.append("")
    lines += cpp.close_namespace(NAMESPACE)
    return lines


def _table_name(declared):
    return "k%s_%s" % (declared.collection.replace("::", "_"), declared.name)


def _keys_name(name):
    """The key table of a record, by its name below the package (one table serves both sides)."""
    return "kKeys_" + name.replace("::", "_")


def enum_tables(module):
    """One name table per enumeration, shared by both sides' types (values as numbers)."""
    lines = []
    for declared in module.types:
        if not isinstance(declared, Enum) or not declared.values:
            continue
        # No trailing comma: the formatter packs the entries.
        lines.append("const EnumEntry %s[] = {%s};" % (_table_name(declared), ", ".join(
            "{%s, %d}" % (_key(declared.json_name(name)), value) for name, value in declared.values)))
    return lines


def _renamed(fields):
    return any(f.json_key != f.name for f in fields)


def key_tables(module):
    """The JSON keys of every record on the field tables whose keys are not all field names."""
    lines = []
    for name, fields in _table_records(module):
        if fields and _renamed(fields):
            lines.append("const char* const %s[] = {%s};" % (
                _keys_name(name), ", ".join(_key(f.json_key) for f in fields)))
    if lines:
        lines.append("")
    return lines


def define_enum(declared, side, alias=None):
    q = alias or cpp.qualified(declared, side)
    if not declared.values:
        return ["bool toJson(Json::Value& target, %s value) {" % q,
                "    (void)value;", '    target = "";', "    return true;", "}", "",
                "bool fromJson(const Json::Value& source, %s& target) {" % q,
                "    (void)source;", "    (void)target;", "    return false;", "}", ""]
    return ["QZ_JSONWS_ENUM(%s, %s);" % (q, _table_name(declared))]


def _has_rules(fields, rules):
    return bool(rules) or any(f.accept for f in fields)


def define_on_table(q, name, fields):
    """A record whose converters walk its field table (jsonws/Records.h)."""
    if not fields:
        return ["QZ_JSONWS_EMPTY_RECORD(%s);" % q]
    keys = _keys_name(name) if _renamed(fields) else "nullptr"
    return ["QZ_JSONWS_RECORD(%s, %s);" % (q, keys)]


def define_record(q, fields, side, rules=None):
    rules = rules or {}
    ignored = rules.get("ignored", set())
    refused = rules.get("refused", {})
    if not fields:
        return ["bool toJson(Json::Value& target, const %s& value) {" % q,
                "    (void)value;", "    return emptyToJson(target);", "}", "",
                "bool fromJson(const Json::Value& source, %s& target) {" % q,
                "    (void)target;", "    return emptyFromJson(source);", "}", ""]
    if not ignored:
        return _chained_record(q, fields, side, refused)
    lines = ["bool toJson(Json::Value& target, const %s& value) {" % q,
             "    if (!prepareObject(target)) {", "        return false;", "    }"]
    for f in fields:
        value = "value." + f.member
        if f.name in ignored:
            value = "%s{}" % cpp.type_name(f.type, side)
        lines += ["    if (!%s) {" % write_call("target[%s]" % _key(f.json_key), value, f.type, side),
                  "        return false;", "    }"]
    lines += ["    return true;", "}", "",
              "bool fromJson(const Json::Value& source, %s& target) {" % q,
              "    if (!source.isObject()) {", "        return false;", "    }"]
    for f in fields:
        source = "source[%s]" % _key(f.json_key)
        if f.name in ignored:
            lines += ["    {",
                      "        %s ignored{};" % cpp.type_name(f.type, side),
                      "        if (!%s) {" % read_call(source, "ignored", f.type, side),
                      "            return false;", "        }",
                      "        target.%s = %s{};" % (f.member, cpp.type_name(f.type, side)),
                      "    }"]
            continue
        lines += ["    if (!%s) {" % read_call(source, "target." + f.member, f.type, side),
                  "        return false;", "    }"]
        if f.accept:
            lines += ["    if (!%s(target.%s)) {" % (model.ACCEPT_RULES[f.accept], f.member),
                      "        return false;", "    }"]
        for name in refused.get(f.name, ()):
            lines += ["    if (target.%s == %s) {" % (f.member,
                                                       cpp.enumerator(f.type.declared, name, side)),
                      "        return false;", "    }"]
    lines += ["    return true;", "}", ""]
    return lines


def _chained_record(q, fields, side, refused):
    """One condition per field, joined: the first that fails ends the conversion."""
    writes = ["prepareObject(target)"]
    writes += [write_call("target[%s]" % _key(f.json_key), "value." + f.member, f.type, side)
               for f in fields]
    reads = ["source.isObject()"]
    for f in fields:
        reads.append(read_call("source[%s]" % _key(f.json_key), "target." + f.member, f.type, side))
        if f.accept:
            reads.append("%s(target.%s)" % (model.ACCEPT_RULES[f.accept], f.member))
        for name in refused.get(f.name, ()):
            reads.append("target.%s != %s" % (f.member, cpp.enumerator(f.type.declared, name, side)))
    return (["bool toJson(Json::Value& target, const %s& value) {" % q,
             "    return " + " &&\n           ".join(writes) + ";", "}", "",
             "bool fromJson(const Json::Value& source, %s& target) {" % q,
             "    return " + " &&\n           ".join(reads) + ";", "}", ""])


def define_variant(declared, side):
    """A variant is written as an object with one key, the name of the alternative it holds. It
    is read from the first key, in declared order, whose value is not null; later keys are not
    looked at, a null key counts as absent, and an object without any fails."""
    q = cpp.qualified(declared, side)
    lines = ["bool toJson(Json::Value& target, const %s& value) {" % q,
             "    Json::Value object(Json::objectValue);",
             "    bool written = false;",
             "    switch (value.index()) {"]
    for index, a in enumerate(declared.alternatives):
        lines += ["        case %d:" % index,
                  "            written = %s;" % write_call("object[%s]" % _key(a.json_key),
                                                         "std::get<%d>(value)" % index, a.type,
                                                         side),
                  "            break;"]
    lines += ["        default:", "            return false;", "    }",
              "    if (written) {", "        target = std::move(object);", "    }",
              "    return written;", "}", "",
              "bool fromJson(const Json::Value& source, %s& target) {" % q,
              "    if (!source.isObject()) {", "        return false;", "    }"]
    for index, a in enumerate(declared.alternatives):
        lines += ["    {",
                  "        const Json::Value& chosen = source[%s];" % _key(a.json_key),
                  "        if (!chosen.isNull()) {",
                  "            target.emplace<%d>();" % index,
                  "            return %s;" % read_call("chosen", "std::get<%d>(target)" % index,
                                                       a.type, side),
                  "        }",
                  "    }"]
    lines += ["    return false;", "}", ""]
    return lines


def _plain(type_ref):
    if type_ref.is_vector():
        return _plain(type_ref.element)
    return type_ref.is_primitive()


def _same_on_both_sides(variant):
    """A variant of primitives only is one C++ type on both sides: its converters exist once."""
    return all(_plain(a.type) for a in variant.alternatives)


def sensitive_keys(module):
    """The JSON keys of the module's fields marked sensitive, each once, in declaration order."""
    fields = []
    for declared in module.types:
        fields += getattr(declared, "fields", None) or getattr(declared, "alternatives", None) or []
    if module.interface:
        for record_fields in interface_records(module)[1]:
            fields += record_fields
    keys = []
    for f in fields:
        if f.sensitive and f.json_key not in keys:
            keys.append(f.json_key)
    return keys


def _table_records(module):
    """(name below the package, fields) of every record whose converters may walk its table."""
    out = [(d.qualified, d.fields) for d in module.types if isinstance(d, Record)]
    if module.interface:
        out += list(zip(*interface_records(module)))
    return out


# Short names of the module's two namespaces in its conversion source.
ALIASES = ((SDK, "Sdk"), (MGR, "Mgr"))


def _aliases(module):
    """{side: alias} unless a collection of the module starts with one of the names."""
    firsts = {d.collection.split("::")[0] for d in module.types}
    if module.interface:
        firsts.add(module.interface.name)
    if any(alias in firsts for _, alias in ALIASES):
        return {}
    return dict(ALIASES)


def _short(q, module, aliases):
    for side, alias in aliases.items():
        prefix = "::%s::" % cpp.namespace(module, side)
        if q.startswith(prefix):
            return alias + "::" + q[len(prefix):]
    return q


def source(module):
    lines = [cpp.source_header_line(module), "",
             '#include "%s"' % header_path(module),
             "// After every converter the fields use: see the header.",
             '#include "jsonws/Records.h"', "", "#include <utility>", "#include <variant>", ""]
    lines += cpp.open_namespace(NAMESPACE)
    lines.append("")
    keys = sensitive_keys(module)
    if keys:
        lines += ["namespace {", "",
                  "// Values of these keys never reach a log line of a JSON message.",
                  "[[maybe_unused]] const bool kSensitiveKeysAdded = addSensitiveKeys({%s});"
                  % ", ".join(_key(k) for k in keys), "", "}  // namespace", ""]
    aliases = _aliases(module)
    tables = ["namespace %s = ::%s;" % (alias, cpp.namespace(module, side))
              for side, alias in aliases.items()]
    tables += [""] if tables else []
    tables += enum_tables(module)
    tables += ([""] if tables and tables[-1] else []) + key_tables(module)
    if tables:
        lines += ["namespace {", ""] + tables + ["}  // namespace", ""]
    short = []  # converters on the tables, one line each, in groups for the cut
    for side in (SDK, MGR):
        for declared in cpp.declared_on(module.types, side):
            q = cpp.qualified(declared, side)
            if isinstance(declared, Enum):
                short += define_enum(declared, side, _short(q, module, aliases))
            elif isinstance(declared, Record):
                rules = PEER_RULES.get((tuple(module.package), declared.qualified))
                if _has_rules(declared.fields, rules):
                    lines += define_record(q, declared.fields, side, rules)
                else:
                    short += define_on_table(_short(q, module, aliases), declared.qualified,
                                             declared.fields)
            elif side == SDK or not _same_on_both_sides(declared):
                lines += define_variant(declared, side)
    prefix = "::" + cpp.namespace(module, MGR) + "::"
    for name, fields in zip(*interface_records(module)) if module.interface else ():
        if _has_rules(fields, None):
            lines += define_record(prefix + name, fields, MGR)
        else:
            short += define_on_table(_short(prefix + name, module, aliases), name, fields)
    for start in range(0, len(short), SHORT_GROUP):
        lines += short[start:start + SHORT_GROUP] + [""]
    lines += cpp.close_namespace(NAMESPACE)
    return lines


# One-line definitions between two places where a long source may be cut, and the groups of
# them (or longer definitions) per translation unit.
SHORT_GROUP = 8
SPLIT_GROUPS = 20
