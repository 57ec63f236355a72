"""Reading descriptions: what is accepted, what it means and what is refused."""

import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from ifacegen.model import DescriptionError, Loader  # noqa: E402

TESTDATA = os.path.join(HERE, "testdata", "idl")


class DescriptionRoot:
    """A temporary description root holding the given modules."""

    def __init__(self, modules):
        self.directory = tempfile.TemporaryDirectory()
        for module_id, content in modules.items():
            path = os.path.join(self.directory.name, module_id + ".json")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(content if isinstance(content, str) else json.dumps(content))

    def load(self, module_id):
        return Loader(self.directory.name).load(module_id)

    def close(self):
        self.directory.cleanup()


def types_module(*types, imports=()):
    return {"imports": list(imports), "types": list(types)}


def interface_module(interface, types=()):
    return {"types": list(types), "interface": interface}


class Refusals(unittest.TestCase):
    """Each bad description is refused with a message that names the problem."""

    CASES = [
        ("unknown type", types_module({"record": "A::R", "fields": [["x", "A::Missing"]]}),
         "unknown type 'A::Missing'"),
        ("type used before it is declared",
         types_module({"record": "A::R", "fields": [["x", "A::Later"]]},
                      {"enum": "A::Later", "values": [["X", 0]]}),
         "unknown type 'A::Later'"),
        ("duplicate enumerator", types_module({"enum": "A::E", "values": [["X", 0], ["X", 1]]}),
         "enumerator 'X' appears twice"),
        ("value outside the underlying type",
         types_module({"enum": "A::E", "underlying": "u32", "values": [["X", -1]]}),
         "does not fit u32"),
        ("keyword as a field name", types_module({"record": "A::R", "fields": [["class", "u8"]]}),
         "C++ keyword"),
        ("type without collection", types_module({"record": "R", "fields": []}),
         "must be Collection::Name"),
        ("default that is no enumerator",
         types_module({"enum": "A::E", "values": [["X", 0]]},
                      {"record": "A::R", "fields": [["e", "A::E", {"default": "Y"}]]}),
         "'Y' is no enumerator"),
        ("default outside the field's range",
         types_module({"record": "A::R", "fields": [["n", "u8", {"default": 256}]]}),
         "does not fit u8"),
        ("default of a record field",
         types_module({"record": "A::S", "fields": []},
                      {"record": "A::R", "fields": [["s", "A::S", {"default": 1}]]}),
         "only numbers, flags, strings and enumerations take a default"),
        ("a Valid flag that clashes with a field",
         types_module({"record": "A::R", "fields": [["x", "u8", {"optional": True}],
                                                    ["xValid", "bool"]]}),
         "field 'xValid' appears twice"),
        ("type declared twice",
         types_module({"record": "A::R", "fields": []}, {"enum": "A::R", "values": [["X", 0]]}),
         "'A::R' is declared twice"),
        ("unknown option", types_module({"record": "A::R", "fields": [["x", "u8", {"weight": 1}]]}),
         "unknown option 'weight'"),
        ("a text bound on a number",
         types_module({"record": "A::R", "fields": [["n", "u32", {"bound": "name"}]]}),
         "'bound' takes"),
        ("a coordinate bound on a text or a list",
         types_module({"record": "A::R", "fields": [["s", "string", {"bound": "latitude"}],
                                                    ["l", "vector<double>", {"bound": "latitude"}]]}),
         "'bound' takes"),
        ("an unknown bound class",
         types_module({"record": "A::R", "fields": [["s", "string", {"bound": "huge"}]]}),
         "'bound' takes"),
        ("operation and attribute of one name",
         interface_module({"name": "I", "operations": [{"name": "Same"}],
                           "attributes": [{"name": "Same", "status": []}]}),
         "'Same' names two operations or attributes"),
        ("derived names that meet",
         interface_module({"name": "I", "operations": [{"name": "Foo"}, {"name": "FooArg"}]}),
         "clashes with"),
        ("two enumerators with one JSON name",
         types_module({"enum": "A::E", "values": [["X", 0, {"json": "Y"}], ["Y", 1]]}),
         "JSON name 'Y' appears twice"),
        ("unknown enumerator option",
         types_module({"enum": "A::E", "values": [["X", 0, {"wire": "Y"}]]}),
         "unknown key 'wire'"),
        ("map key that is no enumeration, integer or text",
         types_module({"record": "A::R", "fields": [["m", "map<double,string>"]]}),
         "a map key is an enumeration, an integer or a string"),
        ("map without a value type",
         types_module({"record": "A::R", "fields": [["m", "map<u8>"]]}),
         "a map is written map<Key,Value>"),
        ("enumeration default that is no enumerator",
         types_module({"enum": "A::E", "default": "Z", "values": [["X", 4]]}),
         "default 'Z' is no enumerator of A::E"),
        ("record constructor other than the one of its fields",
         types_module({"record": "A::R", "constructor": "all", "fields": [["x", "u8"]]}),
         "'constructor' is"),
        ("constructor of the fields of a record without fields",
         types_module({"record": "A::R", "constructor": "fields", "fields": []}),
         "a record without fields has no constructor of its fields"),
        ("record side other than the client side",
         types_module({"record": "A::R", "side": "mgr", "fields": []}),
         "'side' is"),
        ("unknown listener option",
         interface_module({"name": "I", "listener": {"results": "Result"}}),
         "unknown key 'results'"),
        ("result callback that meets the error callback",
         interface_module({"name": "I", "listener": {"result": "Error"},
                           "operations": [{"name": "Go"}]}),
         "callback 'onGoError'"),
        ("collection named like the interface",
         interface_module({"name": "I"}, [{"enum": "I::E", "values": [["X", 0]]}]),
         "collection 'I' has the interface's name"),
        ("C++ name that is no identifier",
         types_module({"record": "A::R", "cpp": "R-2", "fields": []}),
         "C++ name 'R-2' is not a C++ identifier"),
        ("C++ name taken by another type",
         types_module({"record": "A::R", "fields": []},
                      {"enum": "A::E", "cpp": "R", "values": [["X", 0]]}),
         "C++ name 'A::R' is also that of 'A::R'"),
        ("C++ name taken by an imported type",
         types_module({"enum": "A::E", "cpp": "R", "values": [["X", 0]]}, imports=["n"]),
         "C++ name 'A::R' is also that of 'A::R'"),
        ("refusals of the JSON provider neither failed nor handled",
         interface_module({"name": "I", "json": {"refusals": "answered"}}),
         "json.refusals must be"),
        ("unknown JSON option",
         interface_module({"name": "I", "json": {"names": "x"}}),
         "unknown key 'names'"),
        ("callbacks that meet after capitalising",
         interface_module({"name": "I", "operations": [{"name": "stop"}, {"name": "Stop"}]}),
         "callback 'onStop'"),
        ("member prefix that cannot start a name",
         dict(types_module(), memberPrefix="1m"), "memberPrefix"),
        ("member prefix that is no text", dict(types_module(), memberPrefix=True), "memberPrefix"),
    ]

    def test_each_bad_description_is_refused(self):
        for what, module, message in self.CASES:
            with self.subTest(what):
                root = DescriptionRoot({"m": module,
                                        "n": types_module({"record": "A::R", "fields": []})})
                try:
                    with self.assertRaises(DescriptionError) as caught:
                        root.load("m")
                    self.assertIn(message, str(caught.exception))
                    self.assertIn("m.json", str(caught.exception))
                finally:
                    root.close()

    def test_import_cycle_is_refused(self):
        root = DescriptionRoot({"a": types_module(imports=["b"]), "b": types_module(imports=["a"])})
        try:
            with self.assertRaises(DescriptionError) as caught:
                root.load("a")
            self.assertIn("import cycle: a -> b -> a", str(caught.exception))
        finally:
            root.close()

    def test_malformed_json_is_refused_with_the_file_name(self):
        root = DescriptionRoot({"m": "{\"types\": ["})
        try:
            with self.assertRaises(DescriptionError) as caught:
                root.load("m")
            self.assertIn("m.json", str(caught.exception))
        finally:
            root.close()


class Meaning(unittest.TestCase):
    def setUp(self):
        self.loader = Loader(TESTDATA)
        self.shapes = self.loader.load("ifacegentest/Shapes")

    def record(self, name):
        return next(t for t in self.shapes.types if t.qualified == name)

    def test_optional_field_is_followed_by_its_flag(self):
        names = [f.name for f in self.record("Shapes::Everything").fields]
        self.assertEqual(["holder", "holderValid", "nothing"], names[-3:])

    def test_enumerations_keep_declared_values_and_order(self):
        base = self.loader.load("ifacegentest/Base")
        sparse = base.types[0]
        self.assertEqual([("MINUS", -5), ("ZERO", 0), ("VISIBLE", 36863), ("LOWEST", -2 ** 31)],
                         sparse.values)

    def test_enumerator_json_name_stands_beside_its_cpp_name(self):
        probe = self.loader.load("ifacegenprobe/WireNames")
        edition = probe.types[0]
        self.assertEqual([("EDITION_1", 0), ("EDITION_2", 1), ("PLAIN", 7)], edition.values)
        self.assertEqual(["SW_VARIANT_0", "SW_VARIANT_1", "PLAIN"],
                         [edition.json_name(n) for n, _ in edition.values])

    def test_a_cpp_name_renames_the_type_and_descriptions_keep_theirs(self):
        probe = self.loader.load("ifacegenprobe/WireNames")
        spot = next(t for t in probe.types if t.description_name == "Spot")
        self.assertEqual(("Spots", "WireNamesTypes::Spots", "WireNamesTypes::Spot"),
                         (spot.name, spot.qualified, spot.described))
        self.assertEqual("Corners", spot.fields[0].type.declared.name)
        marked = probe.interface.attributes[1]
        self.assertIs(spot, marked.status_record)
        # Without a C++ name the two are one.
        setup = next(t for t in probe.types if t.description_name == "Setup")
        self.assertEqual(setup.qualified, setup.described)

    def test_imported_types_are_shared_not_copied(self):
        base = self.loader.load("ifacegentest/Base")
        kinds = self.record("Shapes::Holder").fields[1].type.declared
        self.assertIs(base, kinds.module)

    def test_passing_rule_scalars_by_value_the_rest_by_reference(self):
        fields = {f.name: f for f in self.record("Shapes::Everything").fields}
        for name in ("flag", "small", "huge", "ratio", "precise"):
            self.assertTrue(fields[name].by_value(), name)
        for name in ("text", "blob", "matrix", "choice", "holder"):
            self.assertFalse(fields[name].by_value(), name)

    def test_toml_descriptions_read_like_json(self):
        directory = tempfile.TemporaryDirectory()
        try:
            with open(os.path.join(directory.name, "t.toml"), "w", encoding="utf-8") as f:
                f.write('[[types]]\nenum = "A::E"\nvalues = [["X", 1], ["Y", -2]]\n')
            module = Loader(directory.name).load("t")
            self.assertEqual([("X", 1), ("Y", -2)], module.types[0].values)
        finally:
            directory.cleanup()


if __name__ == "__main__":
    unittest.main()
