#!/usr/bin/env python3
"""Finds the coroutine forms GCC 12 miscompiles (docs/architecture.md).

  - co_await inside the condition of if, while or switch;
  - co_await in an expression with ?: (its operands or its condition);
  - a lambda or an aggregate built in place inside a co_await expression;
  - a lambda with captures whose own body is a coroutine.

Usage: check_coroutines.py [--self-test] PATH...  (files or directories)
Prints each finding as file:line: what, and exits 1 when there is one.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cc", ".h", ".cpp", ".hpp")
COROUTINE_WORDS = re.compile(r"\bco_(await|return|yield)\b")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def blank_comments_and_literals(text):
    """The text with comments, string and character literals blanked out
    (newlines kept), so that brackets and words in them do not count."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(text, start):
    """Index of the bracket closing the one at `start`, or -1."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[text[start]]]
    for i in range(start + 1, len(text)):
        c = text[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if not stack or stack[-1] != c:
                return -1
            stack.pop()
            if not stack:
                return i
    return -1


def line_of(text, index):
    return text.count("\n", 0, index) + 1


def skip_space(text, i):
    while i < len(text) and text[i].isspace():
        i += 1
    return i


def lambdas(text):
    """(introducer start, capture text, body start, body end) of each lambda."""
    found = []
    for m in re.finditer(r"\[", text):
        start = m.start()
        if text.startswith("[[", start) or (start > 0 and text[start - 1] == "["):
            continue  # an attribute
        k = start - 1
        while k >= 0 and text[k].isspace():
            k -= 1
        prev = text[k] if k >= 0 else ""
        # A subscript follows a name, a call or another subscript.
        if prev and (prev.isalnum() or prev in "_)]>\"'"):
            word = IDENT.findall(text[max(0, k - 11):k + 1])
            if not (word and word[-1] in ("return", "co_return", "co_await", "co_yield", "case", "else")):
                continue
        close = matching(text, start)
        if close < 0:
            continue
        i = skip_space(text, close + 1)
        if i < len(text) and text[i] == "<":  # template parameters
            depth = 0
            while i < len(text):
                depth += {"<": 1, ">": -1}.get(text[i], 0)
                i += 1
                if depth == 0:
                    break
            i = skip_space(text, i)
        if i < len(text) and text[i] == "(":
            end = matching(text, i)
            if end < 0:
                continue
            i = skip_space(text, end + 1)
        # Specifiers and a trailing return type up to the body.
        while i < len(text) and text[i] != "{":
            if text[i] in ";,)]}=":
                i = -1
                break
            if text[i] in "([":
                end = matching(text, i)
                if end < 0:
                    i = -1
                    break
                i = end
            i += 1
        if i < 0 or i >= len(text):
            continue
        body_end = matching(text, i)
        if body_end < 0:
            continue
        found.append((start, text[start + 1:close].strip(), i, body_end))
    return found


def own_body_is_coroutine(text, lam, all_lambdas):
    _, _, body_start, body_end = lam
    body = list(text[body_start + 1:body_end])
    for other in all_lambdas:
        if other is lam:
            continue
        o_start, _, _, o_end = other
        if body_start < o_start and o_end < body_end:
            for k in range(o_start - body_start - 1, o_end - body_start):
                body[k] = " "
    own = "".join(body)
    # The member functions of a local class are functions of their own.
    for m in re.finditer(r"\b(struct|class)\s+[A-Za-z_]\w*[^;{(]*\{", own):
        close = matching(own, m.end() - 1)
        if close > 0:
            own = own[:m.start()] + " " * (close + 1 - m.start()) + own[close + 1:]
    return COROUTINE_WORDS.search(own) is not None


def statement_around(text, index):
    """The span of the statement or condition holding `index`."""
    start = index
    depth = 0
    while start > 0:
        c = text[start - 1]
        if c in ")]":
            depth += 1
        elif c in "([":
            if depth == 0:
                break
            depth -= 1
        elif c in ";{}" and depth == 0:
            break
        start -= 1
    end = index
    depth = 0
    while end < len(text):
        c = text[end]
        if c in "([":
            depth += 1
        elif c in ")]":
            if depth == 0:
                break
            depth -= 1
        elif c in ";{}" and depth == 0:
            break
        end += 1
    return start, end


def top_level_segments(text, start, end):
    """Splits text[start:end] at its commas outside brackets."""
    segments = []
    depth = 0
    seg_start = start
    for i in range(start, end):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            segments.append((seg_start, i))
            seg_start = i + 1
    segments.append((seg_start, end))
    return segments


def has_ternary(segment):
    flat = segment.replace("::", "  ")
    depth = 0
    for i, c in enumerate(flat):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "?" and depth == 0:
            return ":" in flat[i:]
    return False


def depth_zero(text):
    """`text` with everything inside brackets blanked."""
    out = []
    depth = 0
    for c in text:
        if c in "([{":
            depth += 1
            out.append(c if depth == 1 else " ")
        elif c in ")]}":
            depth -= 1
            out.append(c if depth == 0 else " ")
        else:
            out.append(c if depth == 0 else " ")
    return "".join(out)


def built_in_place(operand):
    """Whether an argument inside the awaited operand constructs a temporary
    of a class (T(1, 2): types are CamelCase, functions snake_case)."""
    depth = 0
    for i, c in enumerate(operand):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth >= 1 and c.isupper() and (i == 0 or not (operand[i - 1].isalnum() or operand[i - 1] in "_.>")):
            if re.match(r"[A-Z]\w*\s*(<[^()]*>)?\s*\(", operand[i:]):
                return True
    return False


def check_text(text):
    """[(line, message)] for one file's text."""
    code = blank_comments_and_literals(text)
    # The name of an awaitable's operator is no await.
    code = re.sub(r"\boperator\s+co_await\b", lambda m: " " * len(m.group(0)), code)
    findings = []

    for m in re.finditer(r"\b(if|while|switch|for)\s*(?:constexpr\s*)?\(", code):
        open_paren = m.end() - 1
        close = matching(code, open_paren)
        if close > 0 and re.search(r"\bco_await\b", code[open_paren:close]):
            where = "a for header" if m.group(1) == "for" else "the condition of " + m.group(1)
            findings.append((line_of(code, m.start()), "co_await in " + where))

    all_lambdas = lambdas(code)
    lambda_spans = [(s, e) for s, _, _, e in all_lambdas]

    for m in re.finditer(r"\bco_await\b", code):
        start, end = statement_around(code, m.start())
        # The awaited operand: up to the end of its statement.
        operand_end = end
        operand = code[m.end():operand_end]
        for seg_start, seg_end in top_level_segments(code, start, end):
            if not seg_start <= m.start() < seg_end:
                continue
            segment = code[seg_start:seg_end]
            if has_ternary(segment) or "?" in operand:
                findings.append((line_of(code, m.start()), "co_await in an expression with ?:"))
            if re.search(r"\s(&&|\|\|)\s", depth_zero(segment)):
                findings.append((line_of(code, m.start()), "co_await as an operand of && or ||"))
        if any(m.end() <= s < operand_end for s, _ in lambda_spans):
            findings.append((line_of(code, m.start()), "a lambda built inside a co_await expression"))
        elif re.search(r"[A-Za-z0-9_>]\s*\{|[(,]\s*\{", operand):
            findings.append((line_of(code, m.start()), "an aggregate built inside a co_await expression"))
        elif built_in_place(operand):
            findings.append((line_of(code, m.start()), "a temporary built inside a co_await expression"))

    for lam in all_lambdas:
        start, captures, _, _ = lam
        if captures and own_body_is_coroutine(code, lam, all_lambdas):
            findings.append((line_of(code, start), "a capturing lambda that is a coroutine"))

    return sorted(set(findings))


def source_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, name)


BAD = {
    "negated await in if": "Task<void> f() { if (!co_await g()) co_return; }",
    "await in while": "Task<void> f() { while (co_await more()) {} }",
    "await in switch": "Task<void> f() { switch (co_await kind()) { default: break; } }",
    "await as ?: operand": "Task<int> f(bool a) { int x = a ? co_await g() : 0; co_return x; }",
    "await under ?:": "Task<int> f() { co_return co_await g() ? 1 : 2; }",
    "lambda in await": "Task<void> f() { co_await run([] { return g(); }); }",
    "aggregate in await": "Task<void> f() { co_await load(Request{1, 2}); }",
    "braced list in await": "Task<void> f() { co_await load({1, 2}); }",
    "?: inside the awaited call": "Task<void> f(bool a) { co_await load(a ? x() : y()); }",
    "await in a for header": "Task<void> f() { for (auto& row : co_await rows()) use(row); }",
    "await in a for condition": "Task<void> f() { for (int i = 0; co_await more(i); ++i) {} }",
    "await after &&": "Task<bool> f(bool a) { const bool ok = a && co_await g(); co_return ok; }",
    "await after ||": "Task<bool> f(bool a) { co_return a || co_await g(); }",
    "temporary in await": "Task<void> f() { co_await load(Range(1, 2)); }",
    "template temporary in await": "Task<void> f() { co_await load(std::move(x), Page<Row>(1)); }",
    "capturing coroutine lambda": "void f(Scope& s, int a) { s.spawn([a]() -> Task<void> { co_await g(a); }()); }",
    "capturing lambda returning": "auto f(int a) { return [&a]() -> Task<int> { co_return a; }; }",
}
GOOD = {
    "awaits named values": """
        Task<void> f(std::vector<int> v) {
          auto call = g();  // if (co_await x) in a comment
          const bool ok = co_await std::move(call);
          if (!ok) co_return;
          if (v[0] > 1) co_await h();
          const char* text = "while (co_await x) a ? co_await b : c";
          auto make = [v] { return v.size() > 1 ? 1 : 2; };
          int n = v.empty() ? 0 : v[0];
          auto request = Request{1, 2};
          co_await load(std::move(request));
          for (int i : v) co_await step(i);
        }""",
    "captureless coroutine lambda": "auto f() { return [](int a) -> Task<int> { co_return a; }; }",
    "coroutine inside a capturing lambda's nested free lambda": """
        void f(int a) { auto outer = [a] { auto inner = [](int b) -> Task<int> { co_return b; }; return a; }; }""",
    "subscripts": "Task<void> f(int* a) { co_await g(a[1], m[k]); }",
    "an awaiter built as the operand itself": "Task<void> f(S s) { co_await Session::Wait(s); }",
    "&& and || inside the awaited call": "Task<void> f(bool a, bool b) { co_await g(a && b, a || b); }",
    "an awaitable's operator": "struct T { auto operator co_await() && noexcept { return A{}; } };",
    "an rvalue reference bound to an await": "Task<void> f() { auto&& r = co_await g(); use(r); }",
    "a method with a capital inside": "Task<void> f(P p) { co_await g(p.Name(), h(x)); }",
    "local class inside a capturing lambda": """
        auto f(int a) { return [a] { struct Run { static Task<int> go(int b) { co_return b; } }; return Run::go(a); }; }""",
}


def self_test():
    failed = []
    for name, snippet in BAD.items():
        if not check_text(snippet):
            failed.append("not caught: " + name)
    for name, snippet in GOOD.items():
        found = check_text(snippet)
        if found:
            failed.append("wrongly caught: %s: %s" % (name, found))
    for line in failed:
        print(line)
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    paths = argv[1:]
    if not paths:
        print(__doc__)
        return 2
    bad = 0
    for path in source_files(paths):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, message in check_text(text):
            print("%s:%d: %s" % (path, line, message))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
