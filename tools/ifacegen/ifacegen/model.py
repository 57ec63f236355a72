"""The interface description model: modules of types, optionally with one interface.

A module is one description file below the description root (idl/). Its id is the path without
the extension ("common/InfoTypes", "navigation/DestinationMemory"). Types are declared in order;
a type can only use types declared before it in the same module or in an imported module.
"""

import json
import os
import re

try:
    import tomllib
except ImportError:  # Python before 3.11: JSON descriptions only
    tomllib = None


class DescriptionError(Exception):
    """A description that cannot be used; the message names the file and the place."""


IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")

CPP_KEYWORDS = frozenset("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char16_t char32_t
class compl const constexpr const_cast continue decltype default delete do double dynamic_cast
else enum explicit export extern false float for friend goto if inline int long mutable
namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual
void volatile wchar_t while xor xor_eq""".split())

# Description name -> (C++ type, default initialiser or None, passed by value)
PRIMITIVES = {
    "bool": ("bool", "false", True),
    "u8": ("std::uint8_t", "0", True),
    "u16": ("std::uint16_t", "0", True),
    "u32": ("std::uint32_t", "0", True),
    "u64": ("std::uint64_t", "0", True),
    "i8": ("std::int8_t", "0", True),
    "i16": ("std::int16_t", "0", True),
    "i32": ("std::int32_t", "0", True),
    "i64": ("std::int64_t", "0", True),
    "float": ("float", "0", True),
    "double": ("double", "0", True),
    "string": ("std::string", None, False),
}

INTEGER_RANGES = {
    "u8": (0, 2**8 - 1), "u16": (0, 2**16 - 1), "u32": (0, 2**32 - 1), "u64": (0, 2**64 - 1),
    "i8": (-2**7, 2**7 - 1), "i16": (-2**15, 2**15 - 1), "i32": (-2**31, 2**31 - 1),
    "i64": (-2**63, 2**63 - 1),
}

ENUM_UNDERLYING = {"i32": "std::int32_t", "u32": "std::uint32_t"}


class TypeRef:
    """A field type: a primitive, a vector of a type, or a declared type (enum, record, variant)."""

    def __init__(self, kind, name=None, element=None, declared=None, key=None):
        self.kind = kind  # "primitive", "vector", "map", "declared"
        self.name = name
        self.element = element  # of a vector; the mapped type of a map
        self.declared = declared
        self.key = key  # of a map

    def is_map(self):
        return self.kind == "map"

    def is_primitive(self):
        return self.kind == "primitive"

    def is_vector(self):
        return self.kind == "vector"

    def is_enum(self):
        return self.kind == "declared" and isinstance(self.declared, Enum)

    def is_record(self):
        return self.kind == "declared" and isinstance(self.declared, Record)

    def is_variant(self):
        return self.kind == "declared" and isinstance(self.declared, Variant)

    def by_value(self):
        """Scalars (numbers, flags, enumerations) pass by value; the rest by const reference."""
        if self.kind == "primitive":
            return PRIMITIVES[self.name][2]
        return self.is_enum()

    def describe(self):
        if self.kind == "primitive":
            return self.name
        if self.kind == "vector":
            return "vector<%s>" % self.element.describe()
        if self.kind == "map":
            return "map<%s,%s>" % (self.key.describe(), self.element.describe())
        return self.declared.described

    def dependencies(self):
        if self.kind == "vector":
            return self.element.dependencies()
        if self.kind == "map":
            return self.key.dependencies() + self.element.dependencies()
        if self.kind == "declared":
            return [self.declared]
        return []


# The rules a string field can ask the JSON reader to apply, and the reader's check of each
# (jsonws/Kinds.h).
ACCEPT_RULES = {"dialable": "isDialable", "callnumber": "isCallNumber",
                "nocontrol": "hasNoControlCharacters"}

# The bound classes a field can name (qzgen/Bounds.h): the texts' classes on a string field (or
# a list or map of them), the coordinates' on a double.
TEXT_BOUNDS = {"name": "BOUND_NAME", "address": "BOUND_ADDRESS", "keyword": "BOUND_KEYWORD"}
NUMBER_BOUNDS = {"latitude": "BOUND_LATITUDE", "longitude": "BOUND_LONGITUDE"}
BOUNDS = dict(TEXT_BOUNDS, **NUMBER_BOUNDS)


def _innermost(type_ref):
    while type_ref.kind in ("vector", "map"):
        type_ref = type_ref.element
    return type_ref


class Field:
    def __init__(self, name, type_ref, default=None, pass_by=None, json_key=None,
                 validity_of=None, sensitive=False, accept=None, bound=None, member=None):
        # The interface's name of the field: parameters, printers, field tables and JSON keys
        # use it; the C++ member may carry the module's prefix ("memberPrefix").
        self.name = name
        self.member = member or name
        self.type = type_ref
        self.default = default
        self.pass_by = pass_by  # None (the rule), "value" or "ref"
        self.json_key = json_key or name
        self.validity_of = validity_of  # the field this generated flag belongs to
        # A secret (token, VIN, phone number): never printed, never logged in JSON texts.
        self.sensitive = sensitive
        # A rule the JSON reader applies to a text from a peer ("dialable"), or None.
        self.accept = accept
        # The bound class of qzgen/Bounds.h the field names ("name", "latitude"), or None.
        self.bound = bound

    def by_value(self):
        if self.pass_by == "value":
            return True
        if self.pass_by == "ref":
            return False
        return self.type.by_value()


class Declared:
    sdk_only = False

    def __init__(self, module, collection, name, cpp_name=None):
        self.module = module
        self.collection = collection
        # The C++ name; the description names the type by its own name (described), which the
        # JSON tables use, where the in-process form spells it differently.
        self.name = cpp_name or name
        self.description_name = name

    @property
    def qualified(self):
        """Collection::Name as the C++ code spells it."""
        return "%s::%s" % (self.collection, self.name)

    @property
    def described(self):
        """Collection::Name as descriptions refer to the type."""
        return "%s::%s" % (self.collection, self.description_name)


class Enum(Declared):
    def __init__(self, module, collection, name, values, underlying, json_names=None,
                 default=None, cpp_name=None):
        super().__init__(module, collection, name, cpp_name)
        self.values = values  # [(name, int)]
        self.underlying = underlying
        self.json_names = dict(json_names or {})  # C++ name -> wire name, where they differ
        self.default = default  # the enumerator fields of this type start with, or None (0)

    def json_name(self, name):
        """The name that JSON peers read and write for an enumerator."""
        return self.json_names.get(name, name)

    def value_of(self, name):
        for n, v in self.values:
            if n == name:
                return v
        return None


class Record(Declared):
    def __init__(self, module, collection, name, fields, sdk_only=False, cpp_name=None,
                 fields_constructor=False):
        super().__init__(module, collection, name, cpp_name)
        self.fields = fields
        # Declared on the client side only; the manager side names the client-side type.
        self.sdk_only = sdk_only
        # "constructor": "fields": a constructor takes every field in order, and the
        # conversions between the sides build the record through it.
        self.fields_constructor = fields_constructor


class Variant(Declared):
    def __init__(self, module, collection, name, alternatives, cpp_name=None):
        super().__init__(module, collection, name, cpp_name)
        self.alternatives = alternatives  # [Field], in index order


class Operation:
    def __init__(self, name, arguments, results, error):
        self.name = name
        self.arguments = arguments
        self.results = results
        self.error = error  # None, or [Field] of the error record


class Attribute:
    def __init__(self, name, status, status_record=None, stateless=False):
        self.name = name
        self.status = status  # the fields of <name>Status
        # When set, the status has this record's fields and a client-side listener receives the
        # record whole instead of the fields one by one.
        self.status_record = status_record
        # "state": "none": the serving side keeps no value and no registration of it, so a
        # subscriber gets no value and no end.
        self.stateless = stateless

    def listener_fields(self):
        """The value callback's parameters: the status fields, or the one record."""
        if self.status_record is None:
            return self.status
        record = self.status_record
        return [Field(record.name[:1].lower() + record.name[1:],
                      TypeRef("declared", declared=record))]


class Interface:
    def __init__(self, name, operations, attributes, cancelled_suffix, json_name, component,
                 nested=(), result_suffix="", value_suffix=""):
        self.name = name
        # Collections of the module whose types are also named inside the interface classes.
        self.nested = list(nested)
        self.operations = operations
        self.attributes = attributes
        self.cancelled_suffix = cancelled_suffix
        # on<Op><result_suffix> receives a result, on<Attr><value_suffix> a value.
        self.result_suffix = result_suffix
        self.value_suffix = value_suffix
        self.json_name = json_name
        self.component = component
        # The JSON provider's processors count a request they refused (and answered) as
        # handled, so the dispatcher logs no failure for it.
        self.refusals_handled = False
        # Which sign-out unsubscribes the facade's host: "when-empty" or "at-last-sign-out".
        self.facade_unsubscribe = "when-empty"


class Module:
    def __init__(self, module_id, path, package, imports, types, interface, summary):
        self.id = module_id
        self.path = path
        self.package = package  # ["com", "quellor", "navigation"]
        self.imports = imports  # [Module]
        self.types = types  # [Declared] in declaration order
        self.interface = interface
        self.summary = summary

    @property
    def group(self):
        return self.package[-1]

    def all_imports(self):
        """Imported modules, transitively, each once, dependencies first."""
        seen = []

        def visit(module):
            for imported in module.imports:
                visit(imported)
                if imported not in seen:
                    seen.append(imported)

        visit(self)
        return seen


def capitalised(name):
    """The name with its first letter in upper case; the rest stays as it is."""
    return name[:1].upper() + name[1:]


class Loader:
    """Reads modules below a root, each once; imports are loaded first."""

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.modules = {}
        self.loading = []

    def path_of(self, module_id):
        for extension in (".json", ".toml"):
            candidate = os.path.join(self.root, module_id + extension)
            if os.path.exists(candidate):
                return candidate
        raise DescriptionError("no description for module '%s' below %s" % (module_id, self.root))

    def load(self, module_id):
        if module_id in self.modules:
            return self.modules[module_id]
        if module_id in self.loading:
            raise DescriptionError("import cycle: %s" % " -> ".join(self.loading + [module_id]))
        self.loading.append(module_id)
        try:
            module = self._read(module_id)
        finally:
            self.loading.pop()
        self.modules[module_id] = module
        return module

    def load_file(self, path):
        path = os.path.abspath(path)
        relative = os.path.relpath(path, self.root)
        if relative.startswith(".."):
            raise DescriptionError("%s is not below the description root %s" % (path, self.root))
        return self.load(os.path.splitext(relative)[0].replace(os.sep, "/"))

    def _read(self, module_id):
        path = self.path_of(module_id)
        try:
            if path.endswith(".toml"):
                if tomllib is None:
                    raise DescriptionError("%s: TOML needs Python 3.11 or later" % path)
                with open(path, "rb") as f:
                    data = tomllib.load(f)
            else:
                with open(path, encoding="utf-8") as f:
                    data = json.load(f)
        except (ValueError, OSError) as e:
            raise DescriptionError("%s: %s" % (path, e))
        return _Builder(self, module_id, path, data).build()


class _Builder:
    def __init__(self, loader, module_id, path, data):
        self.loader = loader
        self.module_id = module_id
        self.path = path
        self.data = data
        self.local = {}  # described name -> Declared

    def fail(self, where, message):
        raise DescriptionError("%s: %s: %s" % (self.path, where, message))

    def build(self):
        data = self.data
        if not isinstance(data, dict):
            self.fail("top level", "expected an object")
        known = {"summary", "package", "imports", "types", "interface", "memberPrefix"}
        for key in data:
            if key not in known:
                self.fail("top level", "unknown key '%s'" % key)
        package = data.get("package", "com.quellor.navigation")
        if not isinstance(package, str) or not all(IDENTIFIER.match(p) for p in package.split(".")):
            self.fail("package", "expected a dotted name such as com.quellor.navigation")
        # "memberPrefix": "m_": every record member of this module (its types and its interface's
        # records) is the prefix followed by the field name; the field names stay as they are.
        self.member_prefix = data.get("memberPrefix", "")
        if not isinstance(self.member_prefix, str) or (
                self.member_prefix and not IDENTIFIER.match(self.member_prefix)):
            self.fail("memberPrefix", "expected the start of a C++ identifier such as \"m_\"")
        imports = []
        for index, module_id in enumerate(self._list(data, "imports", "top level")):
            if not isinstance(module_id, str):
                self.fail("imports[%d]" % index, "expected a module id")
            imports.append(self.loader.load(module_id))
        self.module = Module(self.module_id, self.path, package.split("."), imports, [], None,
                             data.get("summary", ""))
        self.visible = {}
        for imported in self.module.all_imports():
            for declared in imported.types:
                self.visible.setdefault(declared.described, []).append(declared)
        # C++ names in use, which a declaration must not take again.
        self.cpp_names = {d.qualified: d for ds in self.visible.values() for d in ds}
        for index, entry in enumerate(self._list(data, "types", "top level")):
            self.module.types.append(self._type(entry, "types[%d]" % index))
        if "interface" in data:
            self.module.interface = self._interface(data["interface"])
        return self.module

    def _list(self, data, key, where):
        value = data.get(key, [])
        if not isinstance(value, list):
            self.fail(where, "'%s' must be a list" % key)
        return value

    def _name(self, value, where, what="name"):
        if not isinstance(value, str) or not IDENTIFIER.match(value):
            self.fail(where, "%s %r is not a C++ identifier" % (what, value))
        if value in CPP_KEYWORDS:
            self.fail(where, "%s '%s' is a C++ keyword" % (what, value))
        return value

    def _qualified(self, value, where):
        if not isinstance(value, str) or "::" not in value:
            self.fail(where, "type name %r must be Collection::Name" % (value,))
        collection, _, name = value.rpartition("::")
        for part in collection.split("::"):
            self._name(part, where, "collection")
        self._name(name, where)
        return collection, name

    def _declare(self, declared, where):
        if declared.described in self.local or declared.described in self.visible:
            self.fail(where, "'%s' is declared twice" % declared.described)
        other = self.cpp_names.get(declared.qualified)
        if other is not None:
            self.fail(where, "C++ name '%s' is also that of '%s'"
                      % (declared.qualified, other.described))
        self.cpp_names[declared.qualified] = declared
        self.local[declared.described] = declared
        return declared

    def _cpp_name(self, entry, where):
        """The C++ name an entry's "cpp" key gives, or None."""
        if "cpp" not in entry:
            return None
        return self._name(entry["cpp"], where, "C++ name")

    def _type(self, entry, where):
        if not isinstance(entry, dict):
            self.fail(where, "expected an object")
        kinds = [k for k in ("enum", "record", "variant") if k in entry]
        if len(kinds) != 1:
            self.fail(where, "expected exactly one of 'enum', 'record', 'variant'")
        kind = kinds[0]
        collection, name = self._qualified(entry[kind], where)
        where = "%s (%s)" % (where, entry[kind])
        if kind == "enum":
            return self._enum(entry, collection, name, where)
        if kind == "record":
            allowed = {"record", "fields", "summary", "side", "cpp", "constructor"}
            self._keys(entry, allowed, where)
            side = entry.get("side")
            if side not in (None, "sdk"):
                self.fail(where, "'side' is \"sdk\" (a record without a manager-side twin)")
            constructor = entry.get("constructor")
            if constructor not in (None, "fields"):
                self.fail(where, "'constructor' is \"fields\" (one taking every field in order)")
            record = Record(self.module, collection, name, [], side == "sdk",
                            self._cpp_name(entry, where), constructor == "fields")
            record.fields = self._fields(entry.get("fields", []), where)
            if record.fields_constructor and not record.fields:
                self.fail(where, "a record without fields has no constructor of its fields")
            return self._declare(record, where)
        self._keys(entry, {"variant", "alternatives", "summary", "cpp"}, where)
        alternatives = self._fields(entry.get("alternatives", []), where, allow_optional=False)
        if not alternatives:
            self.fail(where, "a variant needs at least one alternative")
        for alternative in alternatives:
            if alternative.default is not None:
                self.fail(where, "alternatives take no default")
        return self._declare(Variant(self.module, collection, name, alternatives,
                                     self._cpp_name(entry, where)), where)

    def _keys(self, entry, allowed, where):
        for key in entry:
            if key not in allowed:
                self.fail(where, "unknown key '%s'" % key)

    def _enum(self, entry, collection, name, where):
        self._keys(entry, {"enum", "values", "underlying", "default", "summary", "cpp"}, where)
        underlying = entry.get("underlying", "i32")
        if underlying not in ENUM_UNDERLYING:
            self.fail(where, "underlying type must be one of %s" % ", ".join(ENUM_UNDERLYING))
        low, high = INTEGER_RANGES[underlying]
        values = []
        names = set()
        json_names = {}
        wire = set()
        raw = entry.get("values")
        if not isinstance(raw, list) or not raw:
            self.fail(where, "an enumeration needs a list of [name, value] pairs")
        for index, pair in enumerate(raw):
            at = "%s values[%d]" % (where, index)
            if (not isinstance(pair, list) or len(pair) not in (2, 3)
                    or not isinstance(pair[1], int) or isinstance(pair[1], bool)):
                self.fail(at, "expected [name, integer value] or [name, value, {\"json\": name}]")
            enumerator = self._name(pair[0], at, "enumerator")
            if enumerator in names:
                self.fail(where, "enumerator '%s' appears twice" % enumerator)
            if not low <= pair[1] <= high:
                self.fail(where, "value %d of '%s' does not fit %s" % (pair[1], enumerator, underlying))
            wire_name = enumerator
            if len(pair) == 3:
                options = pair[2]
                if not isinstance(options, dict):
                    self.fail(at, "options must be an object")
                self._keys(options, {"json"}, at)
                wire_name = options.get("json", enumerator)
                if not isinstance(wire_name, str) or not wire_name:
                    self.fail(at, "'json' must be a non-empty string")
                if wire_name != enumerator:
                    json_names[enumerator] = wire_name
            if wire_name in wire:
                self.fail(where, "JSON name '%s' appears twice" % wire_name)
            wire.add(wire_name)
            names.add(enumerator)
            values.append((enumerator, pair[1]))
        default = entry.get("default")
        if default is not None and default not in names:
            self.fail(where, "default %r is no enumerator of %s::%s" % (default, collection, name))
        return self._declare(Enum(self.module, collection, name, values, underlying, json_names,
                                  default, self._cpp_name(entry, where)), where)

    def _resolve(self, text, where):
        if not isinstance(text, str):
            self.fail(where, "type must be a string")
        text = text.strip()
        if text.startswith("vector<") and text.endswith(">"):
            return TypeRef("vector", element=self._resolve(text[len("vector<"):-1], where))
        if text.startswith("map<") and text.endswith(">"):
            inner = text[len("map<"):-1]
            depth = 0
            for index, c in enumerate(inner):
                depth += {"<": 1, ">": -1}.get(c, 0)
                if c == "," and depth == 0:
                    key = self._resolve(inner[:index], where)
                    value = self._resolve(inner[index + 1:], where)
                    break
            else:
                self.fail(where, "a map is written map<Key,Value>")
            if not (key.is_enum() or (key.is_primitive() and key.name not in
                                      ("bool", "float", "double"))):
                self.fail(where, "a map key is an enumeration, an integer or a string")
            return TypeRef("map", element=value, key=key)
        if text in PRIMITIVES:
            return TypeRef("primitive", name=text)
        if "::" not in text:
            self.fail(where, "unknown type '%s'" % text)
        if text in self.local:
            return TypeRef("declared", declared=self.local[text])
        candidates = self.visible.get(text, [])
        if len(candidates) == 1:
            return TypeRef("declared", declared=candidates[0])
        if len(candidates) > 1:
            self.fail(where, "'%s' is declared by several imported modules" % text)
        self.fail(where, "unknown type '%s' (declare it before use or import its module)" % text)

    def _fields(self, raw, where, allow_optional=True):
        if not isinstance(raw, list):
            self.fail(where, "fields must be a list")
        fields = []
        names = set()
        for index, spec in enumerate(raw):
            at = "%s field[%d]" % (where, index)
            if not isinstance(spec, list) or len(spec) not in (2, 3):
                self.fail(at, "expected [name, type] or [name, type, {options}]")
            name = self._name(spec[0], at, "field name")
            type_ref = self._resolve(spec[1], at)
            options = spec[2] if len(spec) == 3 else {}
            if not isinstance(options, dict):
                self.fail(at, "options must be an object")
            for key in options:
                if key not in ("default", "optional", "pass", "json", "sensitive", "accept",
                               "bound"):
                    self.fail(at, "unknown option '%s'" % key)
            default = options.get("default")
            if default is not None:
                default = self._default(type_ref, default, at)
            pass_by = options.get("pass")
            if pass_by not in (None, "value", "ref"):
                self.fail(at, "'pass' must be 'value' or 'ref'")
            json_key = options.get("json")
            if json_key is not None and not isinstance(json_key, str):
                self.fail(at, "'json' must be a string")
            sensitive = options.get("sensitive", False)
            if not isinstance(sensitive, bool):
                self.fail(at, "'sensitive' must be true or false")
            accept = options.get("accept")
            if accept is not None and (accept not in ACCEPT_RULES or type_ref.kind != "primitive"
                                       or type_ref.name != "string"):
                self.fail(at, "'accept' takes %s, on a string field"
                          % " or ".join("'%s'" % r for r in sorted(ACCEPT_RULES)))
            bound = options.get("bound")
            if bound is not None:
                inner = _innermost(type_ref)
                kind = inner.name if inner.kind == "primitive" else None
                if not ((bound in TEXT_BOUNDS and kind == "string") or
                        (bound in NUMBER_BOUNDS and kind == "double" and type_ref is inner)):
                    self.fail(at, "'bound' takes %s on a text (or a list or map of texts), "
                              "%s on a double" % (" or ".join("'%s'" % b for b in sorted(TEXT_BOUNDS)),
                                                  " or ".join("'%s'" % b for b in sorted(NUMBER_BOUNDS))))
            prefix = self.member_prefix
            field = Field(name, type_ref, default, pass_by, json_key, sensitive=sensitive,
                          accept=accept, bound=bound, member=prefix + name)
            added = [field]
            if options.get("optional"):
                if not allow_optional:
                    self.fail(at, "alternatives cannot be optional")
                added.append(Field(name + "Valid", TypeRef("primitive", name="bool"),
                                   validity_of=name, member=prefix + name + "Valid"))
            for f in added:
                if f.name in names:
                    self.fail(at, "field '%s' appears twice" % f.name)
                names.add(f.name)
                fields.append(f)
        return fields

    def _default(self, type_ref, value, where):
        if type_ref.is_enum():
            if isinstance(value, str):
                if type_ref.declared.value_of(value) is None:
                    self.fail(where, "'%s' is no enumerator of %s" % (value, type_ref.describe()))
                return value
            if isinstance(value, int) and not isinstance(value, bool):
                return value
            self.fail(where, "an enumeration default is an enumerator name or a number")
        if type_ref.is_primitive():
            kind = type_ref.name
            if kind == "bool":
                if not isinstance(value, bool):
                    self.fail(where, "a bool default is true or false")
                return value
            if kind == "string":
                if not isinstance(value, str):
                    self.fail(where, "a string default is a string")
                return value
            if kind in ("float", "double"):
                if isinstance(value, bool) or not isinstance(value, (int, float)):
                    self.fail(where, "a number default is a number")
                return value
            if isinstance(value, bool) or not isinstance(value, int):
                self.fail(where, "an integer default is an integer")
            low, high = INTEGER_RANGES[kind]
            if not low <= value <= high:
                self.fail(where, "default %d does not fit %s" % (value, kind))
            return value
        self.fail(where, "only numbers, flags, strings and enumerations take a default")

    def _interface(self, raw):
        where = "interface"
        if not isinstance(raw, dict):
            self.fail(where, "expected an object")
        self._keys(raw, {"name", "operations", "attributes", "listener", "json", "summary",
                         "nested", "proxy", "facade"}, where)
        name = self._name(raw.get("name"), where)
        listener = raw.get("listener", {})
        if not isinstance(listener, dict):
            self.fail(where, "'listener' must be an object")
        self._keys(listener, {"result", "value", "cancelled"}, where + " listener")
        suffixes = {}
        for key, default in (("result", ""), ("value", ""), ("cancelled", "Cancelled")):
            suffix = listener.get(key, default)
            if not isinstance(suffix, str) or not re.match(r"^[A-Za-z0-9_]*$", suffix) or (
                    key == "cancelled" and not suffix):
                self.fail(where, "listener.%s must be a name suffix" % key)
            suffixes[key] = suffix
        cancelled = suffixes["cancelled"]
        if suffixes["value"] == cancelled:
            self.fail(where, "listener.value and listener.cancelled must differ")
        json_info = raw.get("json", {})
        if not isinstance(json_info, dict):
            self.fail(where, "'json' must be an object")
        self._keys(json_info, {"name", "component", "refusals"}, where + " json")
        json_name = json_info.get("name", "%s.%s" % (".".join(self.module.package), name))
        component = json_info.get("component", "PelliumBL")
        refusals = json_info.get("refusals", "failed")
        if refusals not in ("failed", "handled"):
            self.fail(where, "json.refusals must be \"failed\" or \"handled\"")
        operations = []
        seen = set()
        for index, op in enumerate(self._list(raw, "operations", where)):
            at = "operations[%d]" % index
            if not isinstance(op, dict):
                self.fail(at, "expected an object")
            self._keys(op, {"name", "arguments", "results", "error", "summary"}, at)
            op_name = self._name(op.get("name"), at)
            at = "%s (%s)" % (at, op_name)
            error = op.get("error")
            operations.append(Operation(
                op_name,
                self._fields(op.get("arguments", []), at + " arguments"),
                self._fields(op.get("results", []), at + " results"),
                None if error is None else self._fields(error, at + " error")))
            self._unique(seen, op_name, at)
        attributes = []
        for index, attr in enumerate(self._list(raw, "attributes", where)):
            at = "attributes[%d]" % index
            if not isinstance(attr, dict):
                self.fail(at, "expected an object")
            self._keys(attr, {"name", "status", "summary", "state"}, at)
            attr_name = self._name(attr.get("name"), at)
            at = "%s (%s)" % (at, attr_name)
            state = attr.get("state")
            if state not in (None, "none"):
                self.fail(at, "'state' is \"none\" or left out, not %r" % (state,))
            status = attr.get("status", [])
            if isinstance(status, str):
                # A record named as the status: its fields, and its whole value for listeners.
                type_ref = self._resolve(status, at)
                if not type_ref.is_record():
                    self.fail(at, "a status named by type must be a record")
                record = type_ref.declared
                attributes.append(Attribute(attr_name, list(record.fields), record, state == "none"))
            else:
                attributes.append(Attribute(attr_name, self._fields(status, at), None, state == "none"))
            self._unique(seen, attr_name, at)
        nested = self._list(raw, "nested", where)
        collections = {t.collection for t in self.module.types}
        if name in {c.split("::")[0] for c in collections}:
            self.fail(where, "collection '%s' has the interface's name" % name)
        for collection in nested:
            if collection not in collections:
                self.fail(where, "nested '%s' is no collection of this module's types" % (collection,))
        interface = Interface(name, operations, attributes, cancelled, json_name, component, nested,
                              suffixes["result"], suffixes["value"])
        interface.refusals_handled = refusals == "handled"
        # The controller proxy (generator kind proxy): its guard, "pass" or "ready", and "class"
        # where the class is not <Interface>ControllerProxy; {"forwarding": "only"} where the
        # proxy class is hand-written and only the forwarding slots are generated; none: no proxy.
        proxy = raw.get("proxy")
        forwarding_only = proxy == {"forwarding": "only"}
        if proxy is not None and not forwarding_only and (
                not isinstance(proxy, dict) or "guard" not in proxy or
                not set(proxy) <= {"guard", "class"} or proxy["guard"] not in ("pass", "ready") or
                not IDENTIFIER.match(str(proxy.get("class", "X")))):
            self.fail(where, "'proxy' must be {\"guard\": \"pass\"} or {\"guard\": \"ready\"}, "
                      "with a \"class\" name if it is not <Interface>ControllerProxy, or "
                      "{\"forwarding\": \"only\"}")
        # The facade (generator kind facade): which sign-out unsubscribes the host, "when-empty"
        # (any that finds the list empty, the default) or "at-last-sign-out" (only the one that
        # took the last registration out of the list).
        facade = raw.get("facade", {})
        if not isinstance(facade, dict) or not set(facade) <= {"unsubscribe"} or facade.get(
                "unsubscribe", "when-empty") not in ("when-empty", "at-last-sign-out"):
            self.fail(where, "'facade' must be {\"unsubscribe\": \"when-empty\"} or "
                      "{\"unsubscribe\": \"at-last-sign-out\"}")
        interface.facade_unsubscribe = facade.get("unsubscribe", "when-empty")
        interface.has_proxy = proxy is not None
        interface.proxy_guard = proxy["guard"] if proxy and not forwarding_only else None
        interface.proxy_class = (proxy.get("class", name + "ControllerProxy")
                                 if interface.proxy_guard else None)
        self._check_generated_names(interface)
        return interface

    def _unique(self, seen, name, where):
        if name in seen:
            self.fail(where, "'%s' names two operations or attributes" % name)
        seen.add(name)

    def _check_generated_names(self, interface):
        """Names the generator derives must not meet each other."""
        nested = {}

        def claim(name, owner):
            if name in nested:
                self.fail("interface", "'%s' of %s clashes with %s" % (name, owner, nested[name]))
            nested[name] = owner

        for op in interface.operations:
            for suffix in ("", "Arg", "Res", "Err", "Record", "Operation"):
                claim(op.name + suffix, "operation " + op.name)
        for attr in interface.attributes:
            for name in (attr.name + "Status", attr.name + "Record", attr.name + "Attribute",
                         "signIn" + capitalised(attr.name), "signOut" + capitalised(attr.name)):
                claim(name, "attribute " + attr.name)
        callbacks = {}

        def callback(name, owner):
            if name in callbacks:
                self.fail("interface", "callback '%s' of %s clashes with %s"
                          % (name, owner, callbacks[name]))
            callbacks[name] = owner

        for op in interface.operations:
            base = "on" + capitalised(op.name)
            for suffix in (interface.result_suffix, "Error", "NotProcessed"):
                callback(base + suffix, "operation " + op.name)
        for attr in interface.attributes:
            base = "on" + capitalised(attr.name)
            callback(base + interface.value_suffix, "attribute " + attr.name)
            callback(base + interface.cancelled_suffix, "attribute " + attr.name)
        for reserved in ("onAvailable", "onUnavailable", "notifyPending"):
            callback(reserved, "the listener itself")
