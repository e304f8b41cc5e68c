"""The compiler's reading of the tree, shared by the checks that hold rules the
type system cannot (check_work.py, check_coroutines.py).

The sources are read by libclang 14 (Debian's python3-clang-14) with the flags
the build gives them, taken from its compile commands (the build configures
with CMAKE_EXPORT_COMPILE_COMMANDS=ON). Every source is read on its own, not
through the unity batches the build compiles, with one set of flags: the union
of the targets' include directories and definitions. GCC's precompiled headers
mean nothing to libclang; in their place the heavy outside headers (the
toolkit, gRPC and the generated protocol, GoogleTest, JSON, decimals, fmt,
ICU's regular expressions, <filesystem>, <coroutine>) are read once into a
precompiled header of libclang's own that every reading starts from. Files are
read in parallel, one process per core.
"""

import atexit
import json
import multiprocessing
import os
import re
import shlex
import sys
import tempfile

try:
    import clang.cindex as cindex
except ImportError:  # a Python of its own (pyenv, a venv) does not see Debian's modules
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as cindex

LIBCLANG = "/usr/lib/llvm-14/lib/libclang-14.so.1"
if os.path.exists(LIBCLANG) and not cindex.Config.loaded:
    cindex.Config.set_library_file(LIBCLANG)

K = cindex.CursorKind
TU = cindex.TranslationUnit

# The outside headers read once for every file: the toolkit, gRPC and
# GoogleTest, and the libraries and standard headers many sources include
# besides (JSON, decimals, formatting, ICU's regular expressions, files,
# coroutines), which a reading would otherwise parse again each time: a
# quarter of the reading's time.
PRELUDE_HEADERS = [
    "<gtkmm.h>",
    "<grpcpp/grpcpp.h>",
    "<gtest/gtest.h>",
    "<gmock/gmock.h>",
    "<nlohmann/json.hpp>",
    "<boost/multiprecision/cpp_int.hpp>",
    "<fmt/format.h>",
    "<unicode/regex.h>",
    "<filesystem>",
    "<coroutine>",
]

# What libclang 14 refuses where GCC 12 accepts (C++20 it lacks): a reading
# with only these is a reading.
NOT_GCC = (
    re.compile(r"^reference to local binding '.*' declared in enclosing"),
    re.compile(r"^'.*' in capture list does not name a variable"),
)


def generated_headers(flags):
    """The protocol's generated headers (services and messages), found in
    the include directory the build gives them."""
    found = []
    for i, flag in enumerate(flags):
        if flag == "-I" and i + 1 < len(flags) and flags[i + 1].endswith(os.path.join("app", "api", "pb")):
            base = flags[i + 1]
            for name in sorted(os.listdir(os.path.join(base, "quenlo"))) if os.path.isdir(
                    os.path.join(base, "quenlo")) else []:
                if name.endswith(".pb.h"):
                    found.append("<quenlo/%s>" % name)
    return found



def repo_root():
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_compile_commands(root):
    for candidate in (os.environ.get("QUENLO_COMPILE_COMMANDS", ""), os.path.join(root, "build", "compile_commands.json")):
        if candidate and os.path.isfile(candidate):
            return candidate
    return None


def flags_from(commands_path):
    """One flag list for every source: the union of the include directories
    and definitions of the build's commands (a target's own export macro left
    out), in their first order."""
    with open(commands_path, encoding="utf-8") as f:
        entries = json.load(f)
    includes, defines, seen = [], [], set()
    std = "-std=c++20"
    for entry in entries:
        args = entry.get("arguments") or shlex.split(entry["command"])
        i = 1
        while i < len(args):
            a = args[i]
            pair = None
            if a in ("-I", "-isystem", "-iquote"):
                pair = (a, args[i + 1])
                i += 1
            elif a.startswith("-I"):
                pair = ("-I", a[2:])
            elif a.startswith("-isystem"):
                pair = ("-isystem", a[len("-isystem"):])
            elif a.startswith("-D") and not a.endswith("_EXPORTS"):
                if a not in seen:
                    seen.add(a)
                    defines.append(a)
            elif a.startswith("-std="):
                std = a
            if pair and pair not in seen:
                seen.add(pair)
                includes.append(pair)
            i += 1
    return [std, "-pthread"] + defines + [x for p in includes for x in p]


class Reader:
    """Reads files with the build's flags, from a precompiled prelude."""

    def __init__(self, flags, pch):
        self.flags = flags
        self.pch = pch
        self.index = cindex.Index.create()

    def read(self, path, bodies=True, unsaved=None):
        options = TU.PARSE_INCOMPLETE
        if not bodies:
            options |= TU.PARSE_SKIP_FUNCTION_BODIES
        args = list(self.flags)
        if self.pch:
            args += ["-include-pch", self.pch]
        if path.endswith(".h"):
            args = ["-x", "c++"] + args
        return self.index.parse(path, args=args, unsaved_files=unsaved, options=options)


def build_prelude(flags, directory, headers=(), outside=True):
    """A libclang precompiled header of the outside headers (unless not
    `outside`) and `headers` (declarations only), and its reading."""
    text = "".join("#include %s\n" % h for h in PRELUDE_HEADERS + generated_headers(flags)) if outside else ""
    text += "".join('#include "%s"\n' % h for h in headers)
    header = os.path.join(directory, "prelude.hxx")
    with open(header, "w", encoding="utf-8") as f:
        f.write(text)
    tu = cindex.Index.create().parse(header, args=["-x", "c++-header"] + flags,
                                     options=TU.PARSE_INCOMPLETE | TU.PARSE_SKIP_FUNCTION_BODIES)
    pch = os.path.join(directory, "prelude.pch")
    tu.save(pch)
    return pch, tu


def errors_of(tu):
    return ["%s:%d: %s" % (d.location.file.name if d.location.file else "?", d.location.line, d.spelling)
            for d in tu.diagnostics
            if d.severity >= cindex.Diagnostic.Error and not any(p.match(d.spelling) for p in NOT_GCC)]


def source_files(paths, suffixes):
    root = os.getcwd()
    for path in paths:
        if os.path.isfile(path):
            yield os.path.abspath(path)
            continue
        for base, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(suffixes):
                    yield os.path.abspath(os.path.join(root, base, name))


_worker = None


def _init(flags, pch, job):
    global _worker
    _worker = (Reader(flags, pch), job)


def _run(item):
    reader, job = _worker
    return job(reader, item)


def run_over(items, job, headers=(), on_prelude=None):
    """[job(reader, item)] over `items`, in parallel, each read starting from
    the prelude with `headers`; and on_prelude(its reading), run meanwhile.
    `job` is a module-level function (it crosses into worker processes)."""
    root = repo_root()
    commands = find_compile_commands(root)
    if not commands:
        raise SystemExit("no compile commands: configure the build with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "
                         "(or name the file in QUENLO_COMPILE_COMMANDS)")
    flags = flags_from(commands)
    with tempfile.TemporaryDirectory(prefix="quenlo-reading-") as directory:
        pch, prelude = build_prelude(flags, directory, headers)
        jobs = int(os.environ.get("QUENLO_CHECK_JOBS", "0")) or os.cpu_count() or 1
        if jobs == 1 or len(items) < 2:
            _init(flags, pch, job)
            seen = on_prelude(prelude) if on_prelude else None
            return [_run(i) for i in items], seen
        with multiprocessing.get_context("fork").Pool(min(jobs, len(items)), _init, (flags, pch, job)) as pool:
            pending = pool.map_async(_run, items, chunksize=1)
            seen = on_prelude(prelude) if on_prelude else None
            return pending.get(), seen


def defined_by_tokens(tu, path, token_wanted, cursor_wanted):
    """The definitions a file holds, found from its own tokens, once each: a
    token `token_wanted` keeps whose cursor `cursor_wanted` keeps (a walk from
    the top would pass over every declaration of every header)."""
    extent = tu.get_extent(path, (0, os.path.getsize(path)))
    found, seen = [], set()
    for token in tu.get_tokens(extent=extent):
        if not token_wanted(token):
            continue
        cursor = token.cursor
        if cursor_wanted(cursor) and cursor.hash not in seen:
            seen.add(cursor.hash)
            found.append(cursor)
    return found


def gathered(results, findings=(), errors=()):
    """The findings and the errors of run_over's results, each sorted, with
    `findings` and `errors` already found elsewhere."""
    found, errors = set(findings), set(errors)
    for one, errs in results:
        found.update(one)
        errors.update(errs)
    return sorted(found), sorted(errors)


def read_snippet(text, name="snippet.cc", bodies=True):
    """A snippet read on its own (the self-tests), from a file of its own."""
    handle, path = tempfile.mkstemp(suffix="-" + name)
    with os.fdopen(handle, "w", encoding="utf-8") as f:
        f.write(text)
    path = os.path.realpath(path)
    atexit.register(os.unlink, path)
    return Reader(["-std=c++20"], None).read(path, bodies=bodies), path


def in_files(cursor, files):
    loc = cursor.location
    return loc.file is not None and loc.file.name in files


def file_of(cursor):
    loc = cursor.location
    return os.path.realpath(loc.file.name) if loc.file is not None else None


def canonical_decl(type_):
    return type_.get_canonical().get_declaration()


def qualified_name(cursor):
    parts = []
    c = cursor
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.spelling:
            parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


def is_task_type(type_):
    """Whether a type is app::Task<...> (through aliases, typedefs and
    qualifiers)."""
    decl = canonical_decl(type_)
    if decl.kind != K.NO_DECL_FOUND:
        return qualified_name(decl) == "app::Task" or (
            decl.spelling == "Task" and decl.semantic_parent is not None and decl.semantic_parent.spelling == "app")
    # A type that depends on a template parameter: read what names it.
    spelled = type_.get_canonical().spelling
    return re.match(r"^(const\s+)?(::)?(app::)?Task<", spelled) is not None


CLASS_WORD = re.compile(r"\b(class|struct|union)\b")


def may_define_class(path):
    """Whether a source file names a class key at all (the files that do not
    cannot define a class, and need no reading of their declarations)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return CLASS_WORD.search(f.read()) is not None


def specialized_template(cursor):
    """The template a specialization was made from, or None."""
    lib = cindex.conf.lib
    if not hasattr(lib.clang_getSpecializedCursorTemplate, "restype_set"):
        lib.clang_getSpecializedCursorTemplate.argtypes = [cindex.Cursor]
        lib.clang_getSpecializedCursorTemplate.restype = cindex.Cursor
        lib.clang_getSpecializedCursorTemplate.restype_set = True
    found = lib.clang_getSpecializedCursorTemplate(cursor)
    return None if found is None or found.kind == K.NO_DECL_FOUND or found == cindex.conf.lib.clang_getNullCursor() else found


def _lib(name, argtypes, restype):
    fn = getattr(cindex.conf.lib, name)
    fn.argtypes = argtypes
    fn.restype = restype
    return fn


def overloaded_decls(cursor):
    """The declarations an overloaded name (a using-declaration's) stands for."""
    import ctypes
    count = _lib("clang_getNumOverloadedDecls", [cindex.Cursor], ctypes.c_uint)(cursor)
    get = _lib("clang_getOverloadedDecl", [cindex.Cursor, ctypes.c_uint], cindex.Cursor)
    return [get(cursor, i) for i in range(count)]


class FileFilter:
    """Whether a cursor lies in one of `files` (real paths), asked cheaply."""

    def __init__(self, files):
        self.files = files
        self.known = {}

    def __call__(self, cursor):
        f = cursor.location.file
        if f is None:
            return False
        name = f.name
        hit = self.known.get(name)
        if hit is None:
            hit = self.known[name] = os.path.realpath(name) in self.files
        return hit
