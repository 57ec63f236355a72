"""The manifest of served interfaces: what it refuses, the tables and deploy rows it gives, and
the configure-time plan of a description root."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from ifacegen import served  # noqa: E402
from ifacegen.model import DescriptionError  # noqa: E402
from test_model import DescriptionRoot, interface_module, types_module  # noqa: E402

GENERATE = os.path.join(os.path.dirname(HERE), "generate.py")


def modules():
    return {
        "navigation/Alpha": interface_module({"name": "Alpha", "operations": [{"name": "Ping"}],
                                              "proxy": {"guard": "ready"}}),
        "navigation/Beta": interface_module({"name": "Beta", "operations": [{"name": "Ping"}],
                                             "json": {"name": "com.quellor.navigation.BetaX"}}),
        "navigation/Host": interface_module({"name": "Host", "operations": [{"name": "Ping"}]}),
        "common/Types": types_module({"enum": "T::E", "values": [["A", 0]]}),
    }


class Manifest(unittest.TestCase):
    def setUp(self):
        self.root = DescriptionRoot(modules())
        self.loaded = {m: self.root.load(m) for m in modules()}

    def tearDown(self):
        self.root.close()

    def load(self, data):
        path = os.path.join(self.root.directory.name, "served-interfaces.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        return served.load(path, self.root.directory.name, self.loaded)

    GOOD = {
        "facades": [{"interface": "navigation/Host"}],
        "served": [
            {"interface": "navigation/Beta", "json": True, "deploy": ["fcallcpp", "jsonws"]},
            {"interface": "navigation/Alpha", "deploy": ["fcallcpp"], "controller": "AlphaCtl"},
        ],
    }

    def test_refusals_name_the_fault(self):
        cases = [
            ("unknown top key", {"served": [], "extra": 1}, "unknown key"),
            ("no description", {"served": [{"interface": "navigation/Gone"}]}, "navigation/Gone"),
            ("no interface", {"served": [{"interface": "common/Types"}]}, "declares no interface"),
            ("twice", {"served": [{"interface": "navigation/Beta"}, {"interface": "navigation/Beta"}]},
             "listed twice"),
            ("json deploy without json",
             {"served": [{"interface": "navigation/Beta", "deploy": ["jsonws"]}]}, "without"),
            ("unknown adaptor", {"served": [{"interface": "navigation/Beta", "deploy": ["x"]}]},
             "adaptor kinds"),
            ("facade with json", {"facades": [{"interface": "navigation/Host", "json": True}]},
             "unknown key"),
            ("JSON facade without json",
             {"served": [{"interface": "navigation/Beta", "deploy": ["jsonfacade"]}]},
             "JSON facade without"),
            ("facade flag not a bool",
             {"served": [{"interface": "navigation/Beta", "facade": "yes"}]}, "'facade' must be"),
        ]
        for name, data, fragment in cases:
            with self.subTest(name):
                with self.assertRaises(DescriptionError) as caught:
                    self.load(data)
                self.assertIn(fragment, str(caught.exception))

    def test_kinds_rows_and_tables_follow_the_entries(self):
        manifest = self.load(self.GOOD)
        beta, alpha = manifest.providers
        self.assertEqual(["records", "fcallcpp", "testing", "jsonconv", "jsonws"], beta.kinds())
        self.assertEqual(["records", "fcallcpp", "testing", "proxy", "controller"], alpha.kinds())
        self.assertEqual(["records", "facade", "fcallcpp", "testing"], manifest.facades[0].kinds())
        # Facades, then in-process providers, then JSON providers, each in manifest order.
        self.assertEqual(["FCallCppFacadeHost", "FCallCppProviderBeta", "FCallCppProviderAlpha",
                          "JsonWsProviderBeta"], manifest.instances())
        header = served.header(manifest)
        self.assertIn("X(Beta, navigation) \\\n    X(Alpha, navigation)", header)
        self.assertIn('X(Beta, navigation, "com.quellor.navigation.BetaX")', header)
        self.assertNotIn("X(Alpha, navigation, ", header)
        self.assertIn('#include "idl/fcallcpp/navigation/HostFacade.h"', header)

    def test_a_served_interface_can_also_have_its_facade_built(self):
        # Built and testable, but neither deployed nor registered: only host services are
        # served through facades.
        data = {"served": [{"interface": "navigation/Beta", "deploy": ["fcallcpp"], "facade": True}]}
        manifest = self.load(data)
        self.assertEqual(["records", "facade", "fcallcpp", "testing"], manifest.providers[0].kinds())
        self.assertEqual(["FCallCppProviderBeta"], manifest.instances())
        self.assertNotIn("BetaFacade.h", served.header(manifest))

    def test_a_host_service_the_bl_also_serves_gets_its_proxy(self):
        manifest = self.load({"facades": [{"interface": "navigation/Alpha"}]})
        self.assertEqual(["records", "facade", "fcallcpp", "testing", "proxy"],
                         manifest.facades[0].kinds())
        self.assertEqual(["FCallCppFacadeAlpha"], manifest.instances())

    def test_an_interface_a_peer_serves_gets_its_json_facade_manager_last(self):
        data = {"served": [
            {"interface": "navigation/Beta", "json": True,
             "deploy": ["fcallcpp", "jsonws", "jsonfacade"]},
            {"interface": "navigation/Alpha", "deploy": ["fcallcpp"]}]}
        manifest = self.load(data)
        self.assertEqual(["FCallCppProviderBeta", "FCallCppProviderAlpha", "JsonWsProviderBeta",
                          "JsonWsFacadeBeta"], manifest.instances())
        header = served.header(manifest)
        self.assertIn('#define QZ_BL_JSONWS_FACADES(X) \\\n    X(Beta, navigation, "com.quellor.navigation.BetaX")',
                      header)
        text = '{"Instances": [\n  { "Name": "JsonWsFacadeOld" },\n  { "Name": "A" }\n]}\n'
        self.assertEqual(manifest.instances() + ["A"],
                         [r["Name"] for r in json.loads(served.updated_deploy(text, manifest))["Instances"]])
        # Only with the framework side on: without it nothing serves them.
        rows = json.loads(served.updated_deploy(text, manifest))["Instances"]
        self.assertEqual({"JsonWsProviderBeta", "JsonWsFacadeBeta", "FCallCppProviderBeta"},
                         {r["Name"] for r in rows if r.get("Enabled") == "${interface.json_framework_side}"})
        self.assertEqual(["FCallCppProviderAlpha", "A"], [r["Name"] for r in rows if "Enabled" not in r])
        # A row that lost its condition differs from the manifest's.
        plain = served.updated_deploy(text, manifest).replace(', "Enabled": "${interface.json_framework_side}"', "")
        self.assertEqual(manifest.instances(), [n for _, n in served.deploy_rows(plain)])
        self.assertNotEqual(manifest.rows(), served.deploy_row_texts(plain))
        # Without the kind the table is empty and no row is written.
        self.assertIn("#define QZ_BL_JSONWS_FACADES(X)\n", served.header(self.load(self.GOOD)))

    def test_deploy_rows_are_rewritten_in_place(self):
        manifest = self.load(self.GOOD)
        text = "\n".join([
            '{', '  "Instances": [',
            '    { "Name": "TimerManagerInstance" },',
            '    { "Name": "JsonWsProviderBeta" },',
            '    { "Name": "FCallCppProviderOld" },',
            '    { "Name": "BLMainManager" }', '  ]', '}'])
        fresh = served.updated_deploy(text, manifest)
        self.assertEqual(manifest.instances(), [n for _, n in served.deploy_rows(fresh)])
        lines = fresh.splitlines()
        self.assertEqual('    { "Name": "TimerManagerInstance" },', lines[2])
        self.assertEqual('    { "Name": "FCallCppFacadeHost" },', lines[3])
        self.assertEqual('    { "Name": "BLMainManager" }', lines[-3])
        json.loads(fresh)
        self.assertIsNone(served.updated_deploy('{"Instances": []}', manifest))
        at_end = served.updated_deploy(
            '{"Instances": [\n  { "Name": "A" },\n  { "Name": "FCallCppProviderX" }\n]}\n', manifest)
        self.assertEqual(5, len(json.loads(at_end)["Instances"]))


class Plan(unittest.TestCase):
    def test_one_run_lists_every_description_and_marks_the_broken_one(self):
        root = DescriptionRoot(dict(modules(), **{"navigation/Broken": "{not json"}))
        try:
            with open(os.path.join(root.directory.name, "served-interfaces.json"), "w") as f:
                json.dump(Manifest.GOOD, f)
            with tempfile.TemporaryDirectory() as out:
                plan = os.path.join(out, "plan.cmake")
                subprocess.run([sys.executable, GENERATE, "--root", root.directory.name,
                                "--plan", plan, "--prefix", "P", "--out", out, "--manifest",
                                os.path.join(root.directory.name, "served-interfaces.json")],
                               check=True)
                with open(plan, encoding="utf-8") as f:
                    text = f.read()
                self.assertTrue(os.path.exists(os.path.join(out, served.HEADER_PATH)))
        finally:
            root.close()
        self.assertIn('P_navigation_Alpha_INTERFACE "Alpha"', text)
        self.assertIn('P_common_Types_INTERFACE ""', text)
        self.assertIn("P_common_Types_ERROR_fcallcpp", text)
        self.assertIn("P_navigation_Broken_ERROR", text)
        self.assertIn("idl/proxy/navigation/AlphaControllerProxy.h", text)
        self.assertNotIn("served-interfaces", text.split("P_MANIFEST")[0])
        self.assertIn('P_DEPLOY_ROWS "FCallCppFacadeHost;', text)


if __name__ == "__main__":
    unittest.main()
