#!/usr/bin/env python3
"""Finds a name that two pieces of the application library both define.

The program users build links every piece statically into libapp.so, where
two strong definitions of one name stop the link. The test tree links each
piece as a shared library instead, where the second definition silently
stands in for the first at run time. This check reads the pieces' defined
global symbols (`nm`) and reports every strong one (code, data, read-only
data, zero-filled data) that more than one piece defines. Weak definitions
(inline functions, template instances, vague-linkage tables) may stand in
many pieces: the linker keeps one of them by design.

Usage: check_one_definition.py [--self-test] [--nm NM] PIECE...
  PIECE is a piece's library file (.so or .a).
Prints each finding as `symbol: piece, piece` and exits 1 when there is one.
"""

import os
import subprocess
import sys
import tempfile

# The linker's own symbols, which every shared library defines.
LINKER_NAMES = {"_init", "_fini", "_edata", "_end", "__bss_start", "_DYNAMIC",
                "_GLOBAL_OFFSET_TABLE_", "__dso_handle", "__TMC_END__"}
STRONG_TYPES = set("TDBRG") | {"S"}


def defined_symbols(nm, path):
    """The strong global symbols `path` defines (a set of mangled names)."""
    args = [nm, "--defined-only", "--extern-only", "--no-demangle", path]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        # "address type name"; an archive's member headers end with ':'.
        if len(parts) < 2 or line.endswith(":"):
            continue
        kind, name = parts[-2], parts[-1]
        if kind in STRONG_TYPES and name not in LINKER_NAMES:
            names.add(name)
    return names


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), check=True,
                             capture_output=True, text=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)


def find_twice(nm, pieces):
    """Maps every name defined by two or more pieces to those pieces."""
    owners = {}
    for piece in pieces:
        for name in defined_symbols(nm, piece):
            owners.setdefault(name, []).append(os.path.basename(piece))
    return {name: where for name, where in owners.items() if len(where) > 1}


def report(twice):
    names = sorted(twice)
    for shown, name in zip(demangle(names), names):
        print(f"{shown}: defined in {', '.join(sorted(twice[name]))}")
    if twice:
        print(f"{len(twice)} name(s) defined in more than one piece of the application",
              file=sys.stderr)
    return 1 if twice else 0


def self_test(nm):
    """Builds three small libraries and expects exactly the one clash."""
    sources = {
        "a.cc": "namespace app { double curve(double x) { return x; }\n"
                "inline int shared_inline() { return 1; }\n"
                "int use_a() { return shared_inline(); } }\n",
        "b.cc": "namespace app { double curve(double x) { return 1 - x; }\n"
                "inline int shared_inline() { return 1; }\n"
                "int use_b() { return shared_inline(); } }\n",
        "c.cc": "namespace app { namespace { double curve(double x) { return x * x; } }\n"
                "template <class T> T twice(T v) { return v + v; }\n"
                "double use_c(double x) { return twice(curve(x)); } }\n",
    }
    cxx = os.environ.get("CXX", "c++")
    with tempfile.TemporaryDirectory() as tmp:
        libs = []
        for name, text in sources.items():
            src = os.path.join(tmp, name)
            with open(src, "w") as f:
                f.write(text)
            lib = os.path.join(tmp, "lib" + name[:-3] + ".so")
            subprocess.run([cxx, "-shared", "-fPIC", "-O0", "-o", lib, src], check=True)
            libs.append(lib)
        found = find_twice(nm, libs)
        shown = dict(zip(demangle(sorted(found)), sorted(found)))
        expected = {"app::curve(double)"}
        if set(shown) != expected:
            print(f"self-test: expected {sorted(expected)}, found {sorted(shown)}")
            return 1
        if sorted(found[shown["app::curve(double)"]]) != ["liba.so", "libb.so"]:
            print(f"self-test: the clash named {found[shown['app::curve(double)']]}")
            return 1
    print("self-test: the one clash found, inline and file-local names passed")
    return 0


def main(argv):
    nm = "nm"
    if "--nm" in argv:
        i = argv.index("--nm")
        nm = argv[i + 1]
        del argv[i:i + 2]
    if argv and argv[0] == "--self-test":
        return self_test(nm)
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    missing = [p for p in argv if not os.path.exists(p)]
    if missing:
        print(f"not built: {', '.join(missing)}", file=sys.stderr)
        return 2
    return report(find_twice(nm, argv))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
