#!/usr/bin/env python3
"""Finds the coroutine forms GCC 12 miscompiles (docs/architecture.md).

  - co_await inside the condition of if, while, do ... while or switch, a
    switch's or an if's init-statement, or a for header;
  - co_await in an expression with ?: (its operands or its condition);
  - co_await as an operand of && or ||, left or right;
  - a lambda, an aggregate or a temporary (a class object built by a
    constructor other than a copy or a move, written or implicit; in a
    template's pattern, any class object built of a written type, `Page<T>(1)`,
    `T{a}`, a copy too, before its constructor is known) built inside a
    co_await expression;
  - a lambda with captures (anything in its brackets) whose own body is a
    coroutine, in a template's pattern too, in a function, a default member
    initialiser or a variable's initialiser at namespace scope.

The rules are read on the compiler's reading of the code (libclang over the
build's compile commands, scripts/clang_reading.py): an await is what the
compiler makes of `co_await`, whatever macro spells it (a macro defined with
another such macro too), a temporary is a constructor call whatever the case
of its name, a condition is the statement's own. What a macro's expansion
spells is read from the tree's shape, its tokens being the macro's: there, a
statement's body is its last part (an if's branch before an else is taken
for its head), and an operator on two bools giving a bool is taken for && or
||. libclang 14 does not show a switch's init-statement: its tokens are read
for the words and the macros that await.

Usage: check_coroutines.py [--self-test] PATH...  (files or directories)
Prints each finding as file:line: what, and exits 1 when there is one.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clang_reading as cr  # noqa: E402

K = cr.K
SOURCE_SUFFIXES = (".cc", ".h", ".cpp", ".hpp")
FUNCTION_KINDS = (K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE, K.CONSTRUCTOR, K.DESTRUCTOR,
                  K.CONVERSION_FUNCTION)
HEADED = {K.IF_STMT: "the condition of if", K.WHILE_STMT: "the condition of while",
          K.SWITCH_STMT: "the condition of switch", K.FOR_STMT: "a for header", K.CXX_FOR_RANGE_STMT: "a for header",
          K.DO_STMT: "the condition of do-while"}
COROUTINE_WORDS = re.compile(r"\bco_(await|return|yield)\b")


def called(cursor):
    """The name a call (under its implicit wrappers) calls, or None."""
    while cursor.kind == K.UNEXPOSED_EXPR:
        children = list(cursor.get_children())
        if len(children) != 1:
            return None
        cursor = children[0]
    return cursor.spelling if cursor.kind == K.CALL_EXPR else None


def first_token(cursor):
    for token in cursor.get_tokens():
        return token.spelling
    return None


def await_operand(cursor, children):
    """The awaited operand when `cursor` is a written co_await (or co_yield), else None."""
    if cursor.kind not in (K.UNEXPOSED_EXPR, K.UNARY_OPERATOR) or cursor.kind == K.UNEXPOSED_EXPR and len(children) < 2:
        return None
    names = [called(c) for c in children[1:]]
    if "await_resume" in names and "await_ready" in names:
        operand = children[0]
        name = called(operand)
        if name in ("initial_suspend", "final_suspend"):
            return None  # the ones the compiler adds around the body
        return written(operand)
    if cursor.kind == K.UNARY_OPERATOR and len(children) == 1:
        # In a template, an await on a dependent operand whose promise is
        # known: the promise's await_transform called on it, not yet resolved.
        call = children[0]
        while call.kind == K.UNEXPOSED_EXPR and len(list(call.get_children())) == 1:
            call = next(call.get_children())
        parts = list(call.get_children()) if call.kind == K.CALL_EXPR else []
        if len(parts) > 1 and any(c.kind == K.OVERLOADED_DECL_REF and c.spelling == "await_transform"
                                  for c in parts[0].walk_preorder()):
            return written(parts[-1])
        # Otherwise an await is only left a unary operator when its operand
        # depends on a template's parameter.
        if cursor.type.kind == cr.cindex.TypeKind.DEPENDENT and first_token(cursor) in ("co_await", "co_yield"):
            return written(children[0])
        return None
    if len(children) == 2 and is_co_await_lookup(children[1]) or \
            len(children) <= 2 and first_token(cursor) == "co_await":
        return written(children[0])  # an await that depends on a template's parameter
    return None


def is_co_await_lookup(cursor):
    """Whether a cursor is the lookup of `operator co_await` a dependent
    await carries (whatever macro spells the await)."""
    return cursor.kind == K.DECL_REF_EXPR and any(
        c.kind == K.OVERLOADED_DECL_REF and c.spelling == "operator co_await" for c in cursor.get_children())


def written(operand):
    """What is written after co_await, out of the promise's await_transform
    and an operator co_await the compiler called on it."""
    while True:
        call = operand
        while call.kind == K.UNEXPOSED_EXPR:
            inner = list(call.get_children())
            if len(inner) != 1:
                return operand
            call = inner[0]
        if call.kind != K.CALL_EXPR or call.spelling not in ("await_transform", "operator co_await"):
            return operand
        parts = list(call.get_children())
        arguments = [c for c in parts if c.kind != K.MEMBER_REF_EXPR and c.spelling != "operator co_await"]
        if arguments:
            operand = arguments[-1]
        else:
            member = [c for c in parts if c.kind == K.MEMBER_REF_EXPR]
            objects = list(member[0].get_children()) if member else []
            if not objects:
                return operand
            operand = objects[0]


def is_coroutine_body(body):
    """Whether a function's or a lambda's body is a coroutine's: the
    compiler wraps it with the promise's steps (in a template, before the
    promise is known, with calls on the promise it declares)."""
    if body is None or body.kind != K.UNEXPOSED_STMT:
        return False
    children = list(body.get_children())
    for child in children:
        for inner in child.get_children():
            if called(inner) == "initial_suspend":
                return True
            for deeper in inner.get_children():
                if called(deeper) == "initial_suspend":
                    return True
    return len(children) > 1 and children[0].kind == K.COMPOUND_STMT and any(
        uses_promise(c) for c in children[1:])


def uses_promise(cursor):
    """Whether a step the compiler added names the coroutine's promise."""
    if cursor.kind == K.DECL_REF_EXPR and cursor.spelling == "__promise":
        return True
    return any(uses_promise(c) for c in cursor.get_children())


def body_of(function):
    found = None
    for child in function.get_children():
        if child.kind in (K.COMPOUND_STMT, K.UNEXPOSED_STMT):
            found = child
    return found


def lambda_captures(lam):
    """Whether a lambda captures: its introducer is not empty (`[=]` holding
    one byte is as much a capture as any, and a size says nothing in a
    template)."""
    if any(c.kind == K.VARIABLE_REF for c in lam.get_children()):
        return True
    tokens = [t.spelling for t in lam.get_tokens()][:2]
    return len(tokens) == 2 and tokens[0] == "[" and tokens[1] != "]"


def written_tokens(cursor):
    """A cursor's tokens, or None when they are not its own: a construct a
    macro's expansion spells (libclang gives it the expansion's extent and
    tokens taken from elsewhere)."""
    tokens = list(cursor.get_tokens())
    if not tokens or tokens[0].extent.start.offset != cursor.extent.start.offset:
        return None
    return tokens


def binary_operator(cursor):
    """The operator's token: the last before its right operand (libclang 14
    gives an await only its keyword's extent, so the left operand's end may
    fall short of the operator); "?" when a macro's expansion hides it."""
    children = list(cursor.get_children())
    if len(children) != 2:
        return None
    tokens = written_tokens(cursor)
    if tokens is None:
        return "?"
    rhs_start = children[1].extent.start.offset
    found = None
    for token in tokens:
        if token.extent.start.offset >= rhs_start:
            break
        found = token.spelling
    return found


def maybe_logical(cursor):
    """Whether an operator a macro's expansion hides may be && or ||: bool
    from bool operands (a comparison of two bools is taken for one)."""
    bool_kind = cr.cindex.TypeKind.BOOL
    return cursor.type.get_canonical().kind == bool_kind and all(
        c.type.get_canonical().kind == bool_kind for c in cursor.get_children())


def is_copy_or_move(constructor):
    if constructor is None or constructor.kind != K.CONSTRUCTOR:
        return True
    return constructor.is_copy_constructor() or constructor.is_move_constructor()


def dependent_construct(cursor):
    """The type a class object is built of in a template's pattern, before
    the constructor is known (`Page<T>(1)`, `Range(r, r)`, `T{a}`), or None:
    a call whose callee is a written type."""
    if cursor.kind != K.CALL_EXPR or cursor.referenced is not None:
        return None
    for child in cursor.get_children():
        if child.kind == K.NAMESPACE_REF:
            continue
        if child.kind not in (K.TYPE_REF, K.TEMPLATE_REF):
            return None
        spelled = cursor.type.spelling
        if not spelled or spelled in ("void", "<dependent type>"):
            words = []
            for token in cursor.get_tokens():
                if token.spelling in ("(", "{"):
                    break
                words.append(token.spelling)
            spelled = "".join(words) or child.spelling
        return spelled
    return None


def built_inside(operand):
    """What is built in place inside an awaited operand (the operand itself,
    the awaitable, may be built there: the operand and what wraps it, read
    from the tree's shape, not from extents, which a macro's expansion makes
    one)."""
    found = []

    def visit(cursor, top):
        kind = cursor.kind
        if kind == K.LAMBDA_EXPR:
            found.append("a lambda built inside a co_await expression")
            return
        made = dependent_construct(cursor)
        if made is not None and not top:
            found.append("a temporary (%s) built inside a co_await expression" % made)
        elif kind == K.INIT_LIST_EXPR and not top:
            found.append("an aggregate (%s) built inside a co_await expression" % cursor.type.spelling)
        elif kind == K.CONDITIONAL_OPERATOR:
            found.append("co_await in an expression with ?:")
        elif kind in (K.CALL_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR) and not top:
            target = cursor.referenced
            if target is not None and target.kind == K.CONSTRUCTOR and not is_copy_or_move(target):
                if not cursor.type.get_canonical().is_pod():
                    found.append("a temporary (%s) built inside a co_await expression" % cursor.type.spelling)
        children = list(cursor.get_children())
        for child in children:
            # A construct's own braces (T{...}) are no aggregate of their own.
            braces = kind == K.CALL_EXPR and child.kind == K.INIT_LIST_EXPR and (
                made is not None or child.extent.end.offset == cursor.extent.end.offset)
            visit(child, braces and (top or made is not None) or top and (
                kind in (K.UNEXPOSED_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR, K.INIT_LIST_EXPR)))

    visit(operand, True)
    return found


def switch_init(statement):
    """The tokens of a switch's init-statement (`switch (init; condition)`),
    which libclang 14 does not show among the statement's children."""
    tokens = written_tokens(statement) or []
    depth = 0
    for i, token in enumerate(tokens[1:], 1):
        if token.spelling in ("(", "[", "{"):
            depth += 1
        elif token.spelling in (")", "]", "}"):
            depth -= 1
            if depth == 0:
                return []
        elif token.spelling == ";" and depth == 1:
            return tokens[2:i]
    return []


class Walk:
    def __init__(self, path, awaits=COROUTINE_WORDS):
        self.path = path
        self.found = []
        self.awaits = awaits  # the words (and macros) that await

    def add(self, cursor, what):
        self.found.append((self.path, cursor.location.line, what))

    def function(self, fn):
        self.visit(fn, [])

    def visit(self, cursor, ancestors):
        children = list(cursor.get_children())
        operand = await_operand(cursor, children)
        if operand is not None:
            self.await_found(cursor, operand, ancestors)
            self.visit(operand, ancestors + [cursor])
            return
        if cursor.kind == K.LAMBDA_EXPR and is_coroutine_body(body_of(cursor)) and lambda_captures(cursor):
            self.add(cursor, "a capturing lambda that is a coroutine")
        elif cursor.kind == K.SWITCH_STMT and any(
                self.awaits.fullmatch(t.spelling) and t.spelling != "co_return" for t in switch_init(cursor)):
            self.add(cursor, "co_await in the init-statement of switch")
        chain = ancestors + [cursor]
        for child in children:
            self.visit(child, chain)

    def await_found(self, node, operand, ancestors):
        where = node
        # Up to the statement holding the expression.
        for i in range(len(ancestors) - 1, -1, -1):
            a = ancestors[i]
            if a.kind in HEADED:
                child = ancestors[i + 1] if i + 1 < len(ancestors) else node
                if self.in_header(a, child):
                    self.add(where, "co_await in " + HEADED[a.kind])
                break
            if a.kind.is_statement() and a.kind != K.UNEXPOSED_STMT or a.kind == K.LAMBDA_EXPR:
                # A declaration in a statement's head (an if's or a for's).
                if i > 0 and ancestors[i - 1].kind in HEADED and self.in_header(ancestors[i - 1], a):
                    self.add(where, "co_await in " + HEADED[ancestors[i - 1].kind])
                break
            if a.kind == K.CONDITIONAL_OPERATOR:
                self.add(where, "co_await in an expression with ?:")
            elif a.kind == K.BINARY_OPERATOR:
                operator = binary_operator(a)
                if operator in ("&&", "||", "and", "or") or operator == "?" and maybe_logical(a):
                    self.add(where, "co_await as an operand of && or ||")
        for what in built_inside(operand):
            self.add(where, what)

    @staticmethod
    def in_header(statement, child):
        """Whether `child` of a statement is in its parenthesised head (not
        its body or branches)."""
        if statement.kind == K.DO_STMT:  # do body while (condition);
            return next(statement.get_children()) != child
        tokens = written_tokens(statement)
        if tokens is None:
            # A statement a macro's expansion spells: its body is its last
            # child; an if's branch before an else is taken for its head.
            return list(statement.get_children())[-1] != child
        depth = 0
        close = None
        for t in tokens[1:]:
            if t.spelling == "constexpr" and depth == 0:
                continue
            if t.spelling == "(":
                depth += 1
            elif t.spelling == ")":
                depth -= 1
                if depth == 0:
                    close = t.extent.end.offset
                    break
        return close is not None and child.extent.start.offset < close


def functions_in(tu, path):
    """The function definitions a file holds, and its variables and members
    declared outside a function (a lambda may be their initialiser), found
    from the tokens naming them."""
    word = (cr.cindex.TokenKind.IDENTIFIER, cr.cindex.TokenKind.KEYWORD)

    def wanted(cursor):
        if cursor.kind in FUNCTION_KINDS:
            wanted_kind = cursor.is_definition()
        elif cursor.kind == K.FIELD_DECL:
            wanted_kind = True
        elif cursor.kind == K.VAR_DECL:
            parent = cursor.semantic_parent
            wanted_kind = parent is not None and parent.kind not in FUNCTION_KINDS
        else:
            return False
        return wanted_kind and cursor.location.file is not None and \
            os.path.realpath(cursor.location.file.name) == path

    return cr.defined_by_tokens(tu, path, lambda token: token.kind in word, wanted)


# The words that await or return from a coroutine, with the macros that
# spell them (check_paths finds them before the files are read).
AWAITS = COROUTINE_WORDS


def findings_in(tu, path):
    walk = Walk(path, AWAITS)
    for fn in functions_in(tu, path):
        walk.function(fn)
    return walk.found


def read_one(reader, path):
    tu = reader.read(path, bodies=True)
    return findings_in(tu, path), [e for e in cr.errors_of(tu) if os.path.realpath(e.split(":")[0]) == path]


def coroutine_macros(texts):
    """The macros whose expansion awaits or returns from a coroutine: those
    defined with the words, and those defined with such a macro."""
    definitions = {}
    for text in texts.values():
        for m in re.finditer(r"^\s*#\s*define\s+([A-Za-z_]\w*)[^\n]*(?:\\\n[^\n]*)*", text, re.M):
            definitions.setdefault(m.group(1), []).append(m.group(0))
    names = set()
    words = COROUTINE_WORDS
    while True:
        more = {name for name, texts_of in definitions.items()
                if name not in names and any(words.search(t) for t in texts_of)}
        if not more:
            return names
        names |= more
        words = spelling_words(names)


def spelling_words(macros):
    return re.compile(r"\b(co_await|co_return|co_yield%s)\b" % "".join("|" + re.escape(m) for m in sorted(macros)))


def check_paths(paths):
    files = sorted(set(os.path.realpath(f) for f in cr.source_files(paths, SOURCE_SUFFIXES)))
    texts = {}
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as handle:
            texts[f] = handle.read()
    # Only a file whose text awaits or returns from a coroutine, by the
    # words or by a macro that holds them, can hold a coroutine.
    global AWAITS
    spelled = AWAITS = spelling_words(coroutine_macros(texts))
    wanted = [f for f in files if spelled.search(texts[f])]
    results, _ = cr.run_over(wanted, read_one)
    return cr.gathered(results)


# Just enough of a task type and the library for the self-test's cases.
PRELUDE = """
#include <coroutine>
#include <utility>
namespace app {
template <typename T = void> class Task {
 public:
  struct promise_type {
    Task get_return_object();
    std::suspend_always initial_suspend() noexcept;
    std::suspend_always final_suspend() noexcept;
    void unhandled_exception();
    template <typename U> void return_value(U&&);
    template <typename A> A&& await_transform(A&& a) { return static_cast<A&&>(a); }
  };
  bool await_ready();
  void await_suspend(std::coroutine_handle<>);
  T await_resume();
  ~Task();
};
template <> struct Task<void>::promise_type {
  Task get_return_object();
  std::suspend_always initial_suspend() noexcept;
  std::suspend_always final_suspend() noexcept;
  void unhandled_exception();
  void return_void();
  template <typename A> A&& await_transform(A&& a) { return static_cast<A&&>(a); }
};
}
using namespace app;
#include <string>
#include <functional>
struct Request { int a; int b; };
struct Range { Range(int, int); ~Range(); };
template <typename T> struct Page { Page(int); ~Page(); };
struct Row { int n; };
struct S { int n; };
struct P { int Name() const; };
struct Session { struct Wait { Wait(S); ~Wait(); bool await_ready(); void await_suspend(std::coroutine_handle<>); void await_resume(); }; };
struct Scope { void spawn(Task<void>); };
Task<bool> g(); Task<int> g(int); Task<bool> more(); Task<bool> more(int); Task<int> kind(); Task<void> h();
Task<void> load(Request); Task<void> load(Range); Task<void> load(std::string); Task<void> send(Request); Task<void> load(std::pair<int, int>);
Task<void> load(Request, Page<Row>); Task<void> step(int); Task<int*> rows(); Task<void> run(int (*)());
Task<void> g(int, int); Task<void> g(bool, bool);
template <typename F> Task<void> run(F);
int x(); int y(); void use(int);
#define AWAIT(e) co_await e
"""

BAD = {
    "negated await in if": "Task<void> f() { if (!co_await g()) co_return; }",
    "await in while": "Task<void> f() { while (co_await more()) {} }",
    "await in switch": "Task<void> f() { switch (co_await kind()) { default: break; } }",
    "await as ?: operand": "Task<int> f(bool a) { int x = a ? co_await g(1) : 0; co_return x; }",
    "await under ?:": "Task<int> f() { co_return co_await g() ? 1 : 2; }",
    "lambda in await": "Task<void> f() { co_await run([] { return x(); }); }",
    "aggregate in await": "Task<void> f() { co_await load(Request{1, 2}); }",
    "braced list in await": "Task<void> f() { co_await send({1, 2}); }",
    "?: inside the awaited call": "Task<void> f(bool a) { co_await step(a ? x() : y()); }",
    "await in a for header": "Task<void> f() { for (int* r = co_await rows(); r; ++r) use(*r); }",
    "await in a for condition": "Task<void> f() { for (int i = 0; co_await more(i); ++i) {} }",
    "await after &&": "Task<bool> f(bool a) { const bool ok = a && co_await g(); co_return ok; }",
    "await after ||": "Task<bool> f(bool a) { co_return a || co_await g(); }",
    "temporary in await": "Task<void> f() { co_await load(Range(1, 2)); }",
    "template temporary in await": "Task<void> f(Request r) { co_await load(std::move(r), Page<Row>(1)); }",
    "capturing coroutine lambda": "void f(Scope& s, int a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); }",
    "capturing lambda returning": "auto f(int a) { return [&a]() -> Task<int> { co_return a; }; }",
    # Spellings a reading of the text let pass.
    "a lowercase temporary": "Task<void> f() { co_await load(std::pair(1, 2)); }",
    "and spelled as a word": "Task<bool> f(bool a) { const bool ok = a and co_await g(); co_return ok; }",
    "&& without spaces": "Task<bool> f(bool a) { const bool ok = a&&co_await g(); co_return ok; }",
    "an await wrapped in a macro": "Task<void> f() { if (!AWAIT(g())) co_return; }",
    "an implicit conversion's temporary": 'Task<void> f() { co_await load("text"); }',
    "a capturing coroutine lambda capturing by default":
        "auto f(int a) { return [=]() -> Task<int> { co_return a; }; }",
    # Plain spellings the checks let pass once.
    "await as the left operand of &&": "Task<bool> f(bool a) { const bool ok = co_await g() && a; co_return ok; }",
    "await as the left operand of ||": "Task<bool> f(bool a) { co_return co_await g() || a; }",
    "negated await as the left operand of &&": "Task<bool> f(bool a) { co_return !co_await g() && a; }",
    "await in a do-while condition": "Task<void> f() { do { use(1); } while (co_await more()); }",
    "a capturing coroutine lambda in a class template": """
        template <typename T> struct List { void go(Scope& s, int a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); } };""",
    "a capturing coroutine lambda in an instantiated class template": """
        template <typename T> struct List { void go(Scope& s, int a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); } };
        void use_list(Scope& s) { List<int>().go(s, 1); }""",
    "a capturing coroutine lambda in a function template": """
        template <typename T> void go(Scope& s, T a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); }""",
    "a capturing coroutine lambda in an instantiated function template": """
        template <typename T> void go(Scope& s, T a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); }
        void use_go(Scope& s) { go(s, 1); }""",
    "a template's capturing coroutine lambda without an await": """
        template <typename T> auto make(T a) { return [&a]() -> Task<int> { co_return a; }; }""",
    "[=] capturing one byte": "auto f(bool a) { return [=]() -> Task<bool> { co_return a; }; }",
    # Spellings the code base's own shapes use that the check let pass once.
    "an await in a switch's init-statement":
        "Task<void> f() { switch (int k = co_await kind(); k) { default: break; } }",
    "an await a macro of a macro spells in a switch's init-statement": """
        #define TRY(e) AWAIT(e)
        Task<void> f() { switch (int k = TRY(kind()); k) { default: break; } }""",
    "a template-dependent temporary in a class template's await": """
        template <typename T> struct List { Task<void> go(Request r) { co_await load(std::move(r), Page<T>(1)); } };""",
    "a template-dependent braced temporary in a function template's await": """
        template <typename T> Task<void> go(Request r) { co_await load(std::move(r), Page<T>{1}); }""",
    "a temporary of a known class built from a template's values in an await": """
        template <typename T> Task<void> go(T a) { co_await load(Range(a, a)); }""",
    "a capturing coroutine lambda as a default member initialiser": """
        struct Holder { int a; std::function<Task<void>()> run = [this]() -> Task<void> { co_await g(a); }; };""",
    "a capturing coroutine lambda as a namespace-scope variable":
        "auto runner = [a = 1]() -> Task<int> { co_return a; };",
    "an if a macro's expansion spells around an await": """
        #define CHECK_OK(e) if (!co_await (e)) co_return
        Task<void> f() { CHECK_OK(g()); }""",
    "&& a macro's expansion spells around an await": """
        #define BOTH(a, e) (a && co_await e)
        Task<bool> f(bool a) { const bool ok = BOTH(a, g()); co_return ok; }""",
    "a temporary a macro's expansion builds in an await": """
        #define LOAD(x) co_await load(Range(x, x))
        Task<void> f() { LOAD(1); }""",
}
GOOD = {
    "awaits named values": """
        Task<void> f(int* v, bool a) {
          auto call = g();  // if (co_await x) in a comment
          const bool ok = co_await std::move(call);
          if (!ok) co_return;
          if (v[0] > 1) co_await h();
          const char* text = "while (co_await x) a ? co_await b : c";
          auto make = [v] { return v[0] > 1 ? 1 : 2; };
          int n = a ? 0 : v[0];
          auto request = Request{1, 2};
          co_await load(std::move(request));
          for (int i = 0; i < n; ++i) co_await step(i);
        }""",
    "captureless coroutine lambda": "auto f() { return [](int a) -> Task<int> { co_return a; }; }",
    "coroutine inside a capturing lambda's nested free lambda": """
        void f(int a) { auto outer = [a] { auto inner = [](int b) -> Task<int> { co_return b; }; return a; }; }""",
    "subscripts": "Task<void> f(int* a, int* m, int k) { co_await g(a[1], m[k]); }",
    "an awaiter built as the operand itself": "Task<void> f(S s) { co_await Session::Wait(s); }",
    "&& and || inside the awaited call": "Task<void> f(bool a, bool b) { co_await g(a && b, a || b); }",
    "an rvalue reference bound to an await": "Task<void> f() { auto&& r = co_await g(); use(r); }",
    "a method with a capital inside": "Task<void> f(P p) { co_await g(p.Name(), x()); }",
    "a copy of a named value": "Task<void> f(Range r) { co_await load(r); }",
    "awaits in a do-while's body": "Task<void> f() { do { co_await h(); } while (x()); do co_await h(); while (x()); }",
    "an awaited value tested after": "Task<bool> f(bool a) { const bool got = co_await g(); co_return got && a; }",
    "template coroutines without captures": """
        template <typename T> struct List {
          Task<void> go(T a) { co_await g(a); }
          auto make() { return [](T a) -> Task<T> { co_return a; }; }
          auto plain(int a) { return [a] { return a; }; }
        };
        template <typename T> Task<T> twice(T a) { auto b = [a] { return a; }; co_return b(); }""",
    "a switch's init-statement without an await": """
        Task<void> f() { switch (int k = x(); k) { default: co_await h(); } }""",
    "a macro's if awaiting in its branch": """
        #define WHEN(c, e) if (c) { co_await e; }
        Task<void> f(bool a) { WHEN(a, h()); }""",
    "template awaits of named values": """
        template <typename T> struct List {
          Task<void> go(Request r, T a) { auto page = Page<T>(1); co_await load(std::move(r), std::move(page));
                                          co_await g(a.n, T::size()); co_await step(a.template get<int>()); }
        };""",
    "a captureless coroutine lambda as a namespace-scope variable":
        "auto maker = [](int a) -> Task<int> { co_return a; };",
    "local class inside a capturing lambda": """
        auto f(int a) { return [a] { struct Run { static Task<int> go(int b) { co_return b; } }; return Run::go(a); }; }""",
}


def check_snippet(text):
    global AWAITS
    AWAITS = spelling_words(coroutine_macros({"": PRELUDE + text}))
    tu, path = cr.read_snippet(PRELUDE + text, name="check_coroutines_case.cc", bodies=True)
    errors = [e for e in cr.errors_of(tu) if "check_coroutines_case.cc" in e]
    return findings_in(tu, path), errors


def self_test():
    failed = []
    for name, snippet in BAD.items():
        found, errors = check_snippet(snippet)
        if errors:
            failed.append("does not compile: %s: %s" % (name, errors))
        elif not found:
            failed.append("not caught: " + name)
    for name, snippet in GOOD.items():
        found, errors = check_snippet(snippet)
        if errors:
            failed.append("does not compile: %s: %s" % (name, errors))
        elif found:
            failed.append("wrongly caught: %s: %s" % (name, found))
    for line in failed:
        print(line)
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 2:
        print(__doc__)
        return 2
    findings, errors = check_paths(argv[1:])
    root = os.getcwd() + os.sep
    for error in errors:
        print("cannot read: " + error.replace(root, ""))
    for path, line, message in findings:
        print("%s:%d: %s" % (path.replace(root, ""), line, message))
    return 1 if findings or errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
