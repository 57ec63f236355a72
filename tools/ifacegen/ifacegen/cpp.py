"""C++ spelling of the model: namespaces, types, initialisers, parameters, include paths."""

import json
import re

from .model import PRIMITIVES, capitalised

SDK = "sdk"
MGR = "mgr"


def namespace_parts(module, side):
    """The C++ namespace of a module's types on one side, as a list of names."""
    if side == SDK:
        return ["qz", "sdk"] + module.package
    return ["qz", "iface", "mgr"] + module.package


def namespace(module, side):
    return "::".join(namespace_parts(module, side))


def adaptor_namespace_parts(module):
    return ["qz", "iface", "adaptor", "fcallcpp"] + module.package


def testing_namespace_parts(module):
    return ["qz", "iface", "testing"] + module.package


def other(side):
    return MGR if side == SDK else SDK


def home_side(declared, side):
    """The side whose namespace holds the type as seen from `side`: a client-side-only record
    is the client-side type on both sides."""
    return SDK if declared.sdk_only else side


def qualified(declared, side):
    """Always fully qualified: a field may carry the name of its own type."""
    return "::%s::%s" % (namespace(declared.module, home_side(declared, side)), declared.qualified)


def declared_on(module_types, side):
    """The types that have a declaration of their own on the side."""
    return [t for t in module_types if side == SDK or not t.sdk_only]


class Context:
    """Where a declaration is written: inside the package namespace of `module` on `side`, in a
    collection namespace (or at package level) and a class scope with the given member names.
    Types are then written relative to the package when that cannot change their meaning."""

    def __init__(self, module, side, collection=None, members=()):
        self.module = module
        self.side = side
        self.collection = collection
        self.members = set(members)

    def relative(self, declared):
        if declared.module.package != self.module.package:
            return False
        first = declared.collection.split("::")[0]
        if first in self.members:
            return False
        if self.collection is not None:
            # A type of the same name declared in the enclosing collection would be found first.
            for candidate in [self.module] + self.module.all_imports():
                for t in candidate.types:
                    if t.name == first and (self.collection == t.collection or
                                            self.collection.startswith(t.collection + "::")):
                        return False
        return True


def type_name(type_ref, side, context=None):
    if type_ref.kind == "primitive":
        return PRIMITIVES[type_ref.name][0]
    if type_ref.kind == "vector":
        return "std::vector<%s>" % type_name(type_ref.element, side, context)
    if type_ref.kind == "map":
        return "std::map<%s, %s>" % (type_name(type_ref.key, side, context),
                                     type_name(type_ref.element, side, context))
    if (context is not None and context.side == side and not type_ref.declared.sdk_only
            and context.relative(type_ref.declared)):
        return type_ref.declared.qualified
    return qualified(type_ref.declared, side)


def parameter(field, side, name=None, context=None):
    name = name or field.name
    cpp = type_name(field.type, side, context)
    if field.by_value():
        return "%s %s" % (cpp, name)
    return "const %s& %s" % (cpp, name)


def integer_literal(value, kind):
    if kind == "u64":
        return "%dull" % value
    if kind == "i64":
        if value == -2**63:
            return "(-9223372036854775807ll - 1)"
        return "%dll" % value
    if kind == "u32":
        return "%du" % value
    if kind == "i32" and value == -2**31:
        return "(-2147483647 - 1)"
    return "%d" % value


def string_literal(text):
    return json.dumps(text, ensure_ascii=False)


def enum_type(enum, side, context=None):
    if context is not None and context.side == side and context.relative(enum):
        return enum.qualified
    return qualified(enum, side)


def enumerator(enum, name, side, context=None):
    return "%s::%s" % (enum_type(enum, side, context), name)


def enum_value(enum, value, side, context=None):
    """An enumeration value: its enumerator when it has one, else a cast of the number."""
    for n, v in enum.values:
        if v == value:
            return enumerator(enum, n, side, context)
    return "static_cast<%s>(%s)" % (enum_type(enum, side, context),
                                    integer_literal(value, enum.underlying))


def initialiser(field, side, context=None):
    """The default member initialiser of a field, or None when default construction serves."""
    t = field.type
    if t.is_enum():
        enum = t.declared
        if field.default is None and enum.default is not None:
            return enumerator(enum, enum.default, side, context)
        if field.default is None:
            return enum_value(enum, 0, side, context)
        if isinstance(field.default, str):
            return enumerator(enum, field.default, side, context)
        return enum_value(enum, field.default, side, context)
    if not t.is_primitive():
        return None
    if field.default is None:
        return PRIMITIVES[t.name][1]
    if t.name == "bool":
        return "true" if field.default else "false"
    if t.name == "string":
        return string_literal(field.default)
    if t.name in ("float", "double"):
        text = repr(float(field.default))
        return text + ("f" if t.name == "float" else "")
    return integer_literal(field.default, t.name)


def header(module, kind):
    """Include path of a generated header."""
    return "idl/%s/%s.h" % (kind, module.id)


def source_header_line(module, root_name="idl"):
    return "// Generated by ifacegen from %s; do not edit." % description_path(module, root_name)


def description_path(module, root_name="idl"):
    extension = ".toml" if module.path.endswith(".toml") else ".json"
    return "%s/%s%s" % (root_name, module.id, extension)


def open_namespaces(parts):
    return ["namespace %s {" % p for p in parts]


def close_namespaces(parts):
    return ["}  // namespace %s" % p for p in reversed(parts)]


def open_namespace(parts):
    """The namespaces as one nested namespace definition (one line)."""
    return ["namespace %s {" % "::".join(parts)]


def close_namespace(parts):
    return ["}  // namespace %s" % "::".join(parts)]


def std_includes(module_types, extra=()):
    """Standard headers the declarations of these types need."""
    needed = set(extra)
    for declared in module_types:
        fields = getattr(declared, "fields", None) or getattr(declared, "alternatives", None) or []
        if hasattr(declared, "values"):
            needed.add("cstdint")
        if hasattr(declared, "alternatives"):
            needed.add("variant")
        for f in fields:
            _needs(f.type, needed)
    return sorted(needed)


def _needs(type_ref, needed):
    if type_ref.kind == "vector":
        needed.add("vector")
        _needs(type_ref.element, needed)
    elif type_ref.kind == "map":
        needed.add("map")
        _needs(type_ref.key, needed)
        _needs(type_ref.element, needed)
    elif type_ref.kind == "primitive":
        if type_ref.name == "string":
            needed.add("string")
        elif type_ref.name not in ("bool", "float", "double"):
            needed.add("cstdint")


def field_needs(fields, needed):
    for f in fields:
        _needs(f.type, needed)


def callback_name(base):
    return "on" + capitalised(base)


def subscribe_name(attribute):
    return "subscribe" + capitalised(attribute.name)


def unsubscribe_name(attribute):
    return "unsubscribe" + capitalised(attribute.name)


def sign_in_name(attribute):
    return "signIn" + capitalised(attribute.name)


def sign_out_name(attribute):
    return "signOut" + capitalised(attribute.name)


def grouped_by_collection(types):
    """Consecutive types of one collection share one namespace block; order is kept."""
    groups = []
    for declared in types:
        if groups and groups[-1][0] == declared.collection:
            groups[-1][1].append(declared)
        else:
            groups.append((declared.collection, [declared]))
    return groups


# ---- splitting a large source over several translation units ----

# Lines of definitions (before formatting) per translation unit: about what compiles in a few
# seconds, far below the time a build may spend on one file.
SPLIT_LINES = 1200

# The kinds whose libraries CMake compiles file by file (no unity batches: fcallcpp, facade,
# jsonws) cut their sources into whole translation units: budgets this many times what a file
# of a batch of six held, so that a unit holds what six of those did.
UNIT = 6

_LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')
_OPEN_NAMESPACE = re.compile(r"^namespace( [A-Za-z_][A-Za-z0-9_:]*)? \{$")
_CLOSE_NAMESPACE = re.compile(r"^\}  // namespace( [A-Za-z_][A-Za-z0-9_:]*)?$")


def _braces(line):
    text = _LITERAL.sub("", line).split("//")[0]
    return text.count("{") - text.count("}")


def split_source(path, lines, limit=SPLIT_LINES, functions=None, cost=None, rows=None):
    """{path: lines} of one generated source: as it is when it is short; else cut between
    top-level definitions into files of about `limit` lines, the first keeping the path and the
    others numbered (Foo.cpp, Foo_2.cpp, ...). Every file repeats the includes, the anonymous
    namespace blocks seen so far (tables and aliases) and reopens the namespaces it is in.
    With `rows` (the cost of one line), every complete top-level line is a definition of its
    own, so that a run of one-line definitions without blank lines may be cut too."""
    if len(lines) <= limit * 3 // 2 and functions is None:
        return {path: lines}
    if rows is not None:
        cost = rows
    if functions is not None:
        whole = _cut(lines, 10 ** 9, None, cost, rows=rows is not None)
        total = whole[1]
        if len(lines) <= limit * 3 // 2 and total <= functions * 3 // 2:
            return {path: lines}
    guard = "QZ_SPLIT_" + re.sub(r"[^A-Za-z0-9]", "_", path[:-len(".cpp")])
    files = _cut(lines, limit, functions, cost, guard, rows is not None)[0]
    stem = path[:-len(".cpp")]
    return {(path if n == 0 else "%s_%d.cpp" % (stem, n + 1)): f for n, f in enumerate(files)}


def _cut(lines, limit, functions, cost, guard=None, rows=False):
    """The files, and the total cost of the definitions. With a guard, every anonymous block
    stands between #ifndef/#define of a macro of its own, so that a build that compiles several
    of the files as one translation unit (a unity build) defines each block once."""
    head = []
    index = 0
    while index < len(lines) and (lines[index] == "" or lines[index].startswith(("#", "//"))):
        head.append(lines[index])
        index += 1
    files = []
    current = list(head)
    stack = []  # the open namespaces, as their opening lines
    shared = []  # anonymous namespace blocks, repeated in later files
    size = 0
    count = 0  # cost of the definitions since the last cut
    total = 0
    first = None  # the first line of the definition being read
    depth = 0  # braces other than namespaces
    anonymous = None
    while index < len(lines):
        line = lines[index]
        index += 1
        if depth == 0 and anonymous is None and _OPEN_NAMESPACE.match(line):
            if line == "namespace {":
                anonymous = [line]
                if guard:
                    macro = "%s_%d" % (guard, len(shared) + 1)
                    anonymous = ["#ifndef " + macro, "#define " + macro, line]
                    current += anonymous[:2]
            else:
                stack.append(line)
            current.append(line)
            continue
        if anonymous is not None:
            anonymous.append(line)
            current.append(line)
            if depth == 0 and _CLOSE_NAMESPACE.match(line):
                if guard:
                    anonymous.append("#endif")
                    current.append("#endif")
                shared.append((list(stack), anonymous))
                anonymous = None
            else:
                depth += _braces(line)
            continue
        if depth == 0 and _CLOSE_NAMESPACE.match(line):
            stack.pop()
            current.append(line)
            continue
        if first is None and line:
            first = line
        depth += _braces(line)
        current.append(line)
        size += 1
        end = depth == 0 and (line == "" or (rows and line.endswith((";", "}"))))
        if end and first is not None:
            weight = cost(first) if cost else 1
            count += weight
            total += weight
            first = None
        full = size >= limit or (functions is not None and count >= functions)
        if end and full and index < len(lines):
            files.append(current + close_namespaces_of(stack))
            current = list(head) + list(stack)
            for where, block in shared:
                if where == stack:
                    current += [""] + block
            current.append("")
            size = 0
            count = 0
    files.append(current)
    return files, total


def close_namespaces_of(stack):
    out = []
    for opening in reversed(stack):
        name = opening[len("namespace "):-len(" {")]
        out.append("}  // namespace %s" % name)
    return out
