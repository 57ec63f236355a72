#!/usr/bin/env python3
"""Generates the C++ of one interface description (standard library only).

    generate.py --root idl --module navigation/DestinationMemory --kind records --out build/gen
    generate.py --root idl --module common/InfoTypes --kind records --list outputs
    generate.py --root idl --module navigation/DestinationMemory --list imports

    generate.py --root idl --plan build/idl-gen/plan.cmake --prefix QZ_PLAN

--list prints one entry per line and writes nothing: "outputs" the files a kind produces,
"imports" the modules the description imports directly, "descriptions" the description files
the output depends on, "interface" the name of the interface it declares (empty for none). Errors in a description are reported on stderr with exit status 1.

--plan writes, in one run, what --list would print for every description below the root and
every kind, as CMake global properties <prefix>_<module>_<what> (the module id as a C identifier), so
that configuring runs the generator once per description root; with --manifest it also checks
the manifest of served interfaces and writes its tables (see ifacegen/served.py).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ifacegen.generator import KINDS, find_clang_format, outputs, remove_stale_parts, write  # noqa: E402
from ifacegen.model import DescriptionError, Loader  # noqa: E402
from ifacegen import served  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the description root (idl/)")
    parser.add_argument("--module", help="module id, e.g. common/InfoTypes")
    parser.add_argument("--kind", choices=KINDS, default="records")
    parser.add_argument("--out", help="output directory")
    parser.add_argument("--list", choices=("outputs", "imports", "descriptions", "interface"))
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("--clang-format", dest="clang_format", default=None,
                        help="clang-format to use; 'none' disables formatting")
    parser.add_argument("--plan", help="CMake file of every description's lists (no --module)")
    parser.add_argument("--prefix", default="QZ_PLAN", help="variable prefix of --plan")
    parser.add_argument("--manifest", help="the manifest of served interfaces (with --plan)")
    parser.add_argument("--deploy", help="a deploy script whose adaptor rows the manifest's "
                        "must equal (with --manifest; --update rewrites them)")
    parser.add_argument("--update", action="store_true", help="rewrite the --deploy rows")
    args = parser.parse_args(argv)
    if args.deploy:
        try:
            return check_deploy(args)
        except DescriptionError as e:
            print("ifacegen: error: %s" % e, file=sys.stderr)
            return 1
    if args.plan:
        try:
            write_plan(args)
        except DescriptionError as e:
            print("ifacegen: error: %s" % e, file=sys.stderr)
            return 1
        return 0
    if not args.module:
        parser.error("--module is needed without --plan")
    try:
        loader = Loader(args.root)
        module = loader.load(args.module)
        if args.list == "imports":
            print("\n".join(m.id for m in module.imports))
            return 0
        if args.list == "interface":
            print(module.interface.name if module.interface else "")
            return 0
        if args.list == "descriptions":
            print("\n".join(m.path for m in module.all_imports() + [module]))
            return 0
        files = outputs(module, args.kind)
        if args.list == "outputs":
            print("\n".join(sorted(files)))
            return 0
        if not args.out:
            parser.error("--out is needed to generate")
        tool = None if args.clang_format == "none" else find_clang_format(args.clang_format)
        write(args.out, files, tool)
        for path in remove_stale_parts(args.out, files):
            print("ifacegen: removed %s (no longer written)" % path)
        if args.stamp:
            os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
            with open(args.stamp, "w", encoding="utf-8") as f:
                f.write("\n".join(sorted(files)) + "\n")
        return 0
    except DescriptionError as e:
        print("ifacegen: error: %s" % e, file=sys.stderr)
        return 1


def cmake_quote(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$")


def cmake_list(items):
    return cmake_quote(";".join(items))


def module_ids(root):
    """Every description below the root, as module ids, sorted."""
    found = []
    for directory, _, names in os.walk(root):
        for name in names:
            stem, extension = os.path.splitext(name)
            if extension in (".json", ".toml") and served.is_module_name(stem):
                relative = os.path.relpath(os.path.join(directory, stem), root)
                found.append(relative.replace(os.sep, "/"))
    return sorted(found)


def identifier(text):
    return "".join(c if c.isalnum() else "_" for c in text)


def write_plan(args):
    lines = ["# Generated by tools/ifacegen/generate.py --plan; read by tools/CMakeLists.txt."]
    prefix = args.prefix
    loaded = {}
    descriptions = []
    for module_id in module_ids(args.root):
        key = "%s_%s" % (prefix, identifier(module_id))
        lines.append("set(%s_KNOWN 1)" % key)
        try:
            # A loader of its own: a broken description must not spoil the others.
            module = Loader(args.root).load(module_id)
        except DescriptionError as e:
            lines.append("set(%s_ERROR %s)" % (key, cmake_quote(str(e))))
            continue
        loaded[module_id] = module
        descriptions.append(module.path)
        lines.append("set(%s_IMPORTS %s)" % (key, cmake_list(m.id for m in module.imports)))
        lines.append("set(%s_INTERFACE %s)" % (
            key, cmake_quote(module.interface.name if module.interface else "")))
        lines.append("set(%s_DESCRIPTIONS %s)" % (
            key, cmake_list(m.path for m in module.all_imports() + [module])))
        for kind in KINDS:
            try:
                files = sorted(outputs(module, kind))
            except DescriptionError as e:
                lines.append("set(%s_ERROR_%s %s)" % (key, kind, cmake_quote(str(e))))
                continue
            lines.append("set(%s_OUTPUTS_%s %s)" % (key, kind, cmake_list(files)))
    lines.append("set(%s_ALL_DESCRIPTIONS %s)" % (prefix, cmake_list(sorted(descriptions))))
    if args.manifest:
        manifest = served.load(args.manifest, args.root, loaded)
        lines += served.cmake_lines(manifest, prefix)
        if args.out:
            write(args.out, {served.HEADER_PATH: served.header(manifest)})
    # Global properties: the plan is read inside functions of any folder.
    lines = [("set_property(GLOBAL PROPERTY " + l[4:]) if l.startswith("set(") else l
             for l in lines]
    write(os.path.dirname(os.path.abspath(args.plan)),
          {os.path.basename(args.plan): "\n".join(lines) + "\n"})


def loaded_modules(root):
    modules = {}
    for module_id in module_ids(root):
        try:
            modules[module_id] = Loader(root).load(module_id)
        except DescriptionError:
            pass
    return modules


def _row_text(row):
    name, enabled = row
    return name if enabled is None else "%s(Enabled %s)" % (name, enabled)


def check_deploy(args):
    """0 when the deploy script's adaptor rows are the manifest's; with --update, rewrites
    them when they differ."""
    if not args.manifest:
        raise DescriptionError("--deploy needs --manifest")
    manifest = served.load(args.manifest, args.root, loaded_modules(args.root))
    with open(args.deploy, encoding="utf-8") as f:
        text = f.read()
    have = served.deploy_row_texts(text)
    want = manifest.rows()
    if have == want:
        return 0
    if args.update:
        fresh = served.updated_deploy(text, manifest)
        if fresh is None:
            raise DescriptionError("%s: no adaptor rows to replace" % args.deploy)
        write(os.path.dirname(os.path.abspath(args.deploy)), {os.path.basename(args.deploy): fresh})
        print("ifacegen: %s: adaptor rows rewritten from %s" % (args.deploy, args.manifest))
        return 0
    print("ifacegen: %s: adaptor rows differ from %s\n  have: %s\n  want: %s\n"
          "  (generate.py --root idl --manifest %s --deploy %s --update rewrites them)"
          % (args.deploy, args.manifest, " ".join(map(_row_text, have)),
             " ".join(map(_row_text, want)), args.manifest,
             args.deploy), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
