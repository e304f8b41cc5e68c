#!/usr/bin/env python3
"""Finds controller operations a view could run in its own scope.

A controller's (or a service's) asynchronous operations run in its own scope
(app/core/async/work.h): their public face returns Work<T>, never Task<T>,
so a dialog or page that starts one can only wait for it. This check holds
the rule where the type system cannot: every class that derives, directly or
not, from Controller, or that lends a work scope (`work_scope()`), may offer
no public member function returning Task<...>.

Usage: check_work.py [--self-test] DIR...
Prints each finding as file:line: class::function, and exits 1 when there is one.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_coroutines import blank_comments_and_literals, line_of, matching  # noqa: E402

CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?(:[^{;]*)?\{")
PUBLIC_TASK = re.compile(r"^\s*(?:virtual\s+|static\s+)*Task<")


def classes(code):
    """(name, kind, base names, body start, body end) of each class in `code`."""
    found = []
    for m in CLASS_HEAD.finditer(code):
        open_brace = m.end() - 1
        close = matching(code, open_brace)
        if close < 0:
            continue
        bases = []
        if m.group(3):
            for part in m.group(3)[1:].split(","):
                words = re.findall(r"[A-Za-z_]\w*", re.sub(r"<.*", "", part))
                words = [w for w in words if w not in ("public", "protected", "private", "virtual")]
                if words:
                    bases.append(words[-1])
        found.append((m.group(2), m.group(1), bases, open_brace + 1, close))
    return found


def public_task_functions(code, kind, start, end):
    """(index, name) of the public member functions returning Task<...> declared
    directly in the body code[start:end] (nested classes and bodies left out)."""
    access = "public" if kind == "struct" else "private"
    found = []
    i = start
    decl_start = start
    while i < end:
        label = re.match(r"\s*(public|protected|private)\s*:(?!:)", code[i:end]) if i == decl_start else None
        if label:
            access = label.group(1)
            i += label.end()
            decl_start = i
            continue
        c = code[i]
        if c == "{":
            close = matching(code, i)
            if close < 0:
                break
            declaration = code[decl_start:i]
            check_declaration(code, declaration, decl_start, access, found)
            i = close + 1
            # A function body ends its declaration; a class body's ends at ';'.
            if not re.search(r"\b(class|struct|enum|union)\b", declaration):
                decl_start = i
            continue
        if c == ";":
            check_declaration(code, code[decl_start:i], decl_start, access, found)
            decl_start = i + 1
        i += 1
    return found


def check_declaration(code, declaration, offset, access, found):
    if access != "public":
        return
    head = re.match(r"\s*(?:(?:virtual|static|inline)\s+)*Task<", declaration)
    if not head:
        return
    k = head.end() - 1
    angle = 0
    while k < len(declaration):
        angle += {"<": 1, ">": -1}.get(declaration[k], 0)
        k += 1
        if angle == 0:
            break
    name = re.match(r"\s*([A-Za-z_]\w*)\s*\(", declaration[k:])
    if name:
        found.append((offset + len(declaration) - len(declaration.lstrip()), name.group(1)))


def check_texts(texts):
    """[(path, line, message)] over {path: text}."""
    infos = []
    for path, text in texts.items():
        code = blank_comments_and_literals(text)
        for name, kind, bases, start, end in classes(code):
            body = code[start:end]
            lends = re.search(r"\bUiScope\s*&\s*work_scope\s*\(\s*\)", body) is not None
            infos.append((path, code, name, kind, bases, start, end, lends))
    by_name = {}
    for info in infos:
        by_name.setdefault(info[2], []).append(info)

    def is_owner(name, seen=()):
        if name == "Controller":
            return True
        if name in seen:
            return False
        for info in by_name.get(name, []):
            if info[7] or any(is_owner(b, seen + (name,)) for b in info[4]):
                return True
        return False

    findings = []
    for path, code, name, kind, bases, start, end, _ in infos:
        if not is_owner(name):
            continue
        for index, function in public_task_functions(code, kind, start, end):
            findings.append((path, line_of(code, index),
                             "%s::%s returns a Task; a controller's operation returns Work" % (name, function)))
    return sorted(set(findings))


def source_texts(paths):
    texts = {}
    for path in paths:
        walk = [(os.path.dirname(path), [], [os.path.basename(path)])] if os.path.isfile(path) else os.walk(path)
        for root, dirs, files in walk:
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith((".h", ".hpp")):
                    full = os.path.join(root, name)
                    with open(full, encoding="utf-8", errors="replace") as f:
                        texts[full] = f.read()
    return texts


BAD = {
    "a controller's public task": """
        class Controller {};
        class ListController : public MyController { public: Task<void> load(); };
        class MyController : public Controller {};""",
    "an owner's public task": """
        class Inbox { public: UiScope& work_scope() { return s_; } Task<bool> mark(std::string id); };""",
    "a struct owner": """
        struct Model { UiScope& work_scope(); virtual Task<int> count() = 0; };""",
}
GOOD = {
    "work and private tasks": """
        class Controller {};
        class ListController : public Controller {
         public:
          Work<void> load();
          std::function<Task<void>()> hook;  // a callback type is no operation
         protected:
          virtual Task<Page> list_page(int page) = 0;
         private:
          Task<void> run(int a);
          struct Step { Task<int> go(); };
        };""",
    "a plain class": "class Repository { public: Task<int> count(); };",
}


def self_test():
    failed = []
    for name, snippet in BAD.items():
        if not check_texts({"bad.h": snippet}):
            failed.append("not caught: " + name)
    for name, snippet in GOOD.items():
        found = check_texts({"good.h": snippet})
        if found:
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
    findings = check_texts(source_texts(argv[1:]))
    for path, line, message in findings:
        print("%s:%d: %s" % (path, line, message))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
