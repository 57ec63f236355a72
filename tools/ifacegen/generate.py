#!/usr/bin/env python3
"""Generates the C++ of one interface description (standard library only).

    generate.py --root idl --module navigation/DestinationMemory --kind records --out build/gen
    generate.py --root idl --module common/InfoTypes --kind records --list outputs
    generate.py --root idl --module navigation/DestinationMemory --list imports

--list prints one entry per line and writes nothing: "outputs" the files a kind produces,
"imports" the modules the description imports directly, "descriptions" the description files
the output depends on, "interface" the name of the interface it declares (empty for none). Errors in a description are reported on stderr with exit status 1.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ifacegen.generator import KINDS, find_clang_format, outputs, write  # noqa: E402
from ifacegen.model import DescriptionError, Loader  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the description root (idl/)")
    parser.add_argument("--module", required=True, help="module id, e.g. common/InfoTypes")
    parser.add_argument("--kind", choices=KINDS, default="records")
    parser.add_argument("--out", help="output directory")
    parser.add_argument("--list", choices=("outputs", "imports", "descriptions", "interface"))
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("--clang-format", dest="clang_format", default=None,
                        help="clang-format to use; 'none' disables formatting")
    args = parser.parse_args(argv)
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
        if args.stamp:
            os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
            with open(args.stamp, "w", encoding="utf-8") as f:
                f.write("\n".join(sorted(files)) + "\n")
        return 0
    except DescriptionError as e:
        print("ifacegen: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
