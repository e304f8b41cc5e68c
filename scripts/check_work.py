#!/usr/bin/env python3
"""Finds owner operations a view could run in its own scope.

A controller's or a service's asynchronous operations run in its own scope
(app/core/async/work.h): their public face returns Work<T>, never Task<T>, so
a dialog or page that starts one can only wait for it. This check holds the
rule where the type system cannot, on the compiler's reading of the code
(libclang over the build's compile commands, scripts/clang_reading.py).

An owner is a class that derives, directly or not, from app::Controller, that
lends a work scope (a member `work_scope()` returning app::UiScope&), or that
holds an app::UiScope as a member, directly, through a pointer or a holder
such as std::unique_ptr (a service), or inside a struct of its own it holds
by value; or that derives, however far down, from such a class. An owner
offers publicly (its own members, members it brings in with `using`, friends
it declares, and every member when it befriends a class):
  - no non-static member function returning app::Task<...>, however spelled
    (an alias, a trailing return type, attributes), or a type carrying one
    (std::optional<Task<...>>, std::pair<Task<...>, ...>, a callable
    returning one such as std::function<Task<...>()>);
  - no static member function returning such a type that is handed an owner
    (by reference or pointer, or in a holder such as std::shared_ptr): the
    owner's operation, run elsewhere;
  - no member function taking an app::Task<...> to run (a `spawn(Task)`: a
    caller's task would run as the owner's work), tasks in a holder (a
    std::vector of them), a callable making one (other than a hook setter:
    `set_...` returning nothing and taking the hook alone, of the type of a
    non-public data member it is stored in, a hook the owner calls in its own
    operations), or any type at all (a template, a pack of them too);
  - no data member holding a callable that returns app::Task<...>;
  - no friend function returning app::Task<...>.
A header declares no free function returning app::Task<...> that is handed an
owner, unless it is a view's step, given the widget it shows on.
A widget holding a scope is a view, whose scope runs its own steps: no owner.
The mechanism itself (app/core/async) is not held to the rule it makes. A
header the compiler cannot read is reported, as a source file is.

Usage: check_work.py [--self-test] PATH...  (files or directories)
Prints each finding as file:line: what, and exits 1 when there is one.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clang_reading as cr  # noqa: E402

K = cr.K
ACCESS = cr.cindex.AccessSpecifier
CLASS_KINDS = (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION)
FUNCTION_KINDS = (K.CXX_METHOD, K.FUNCTION_TEMPLATE, K.CONVERSION_FUNCTION)


def is_ui_scope(type_):
    decl = cr.canonical_decl(type_)
    return decl.kind != K.NO_DECL_FOUND and cr.qualified_name(decl) == "app::UiScope"


def definition_of(cursor):
    if cursor is None:
        return None
    if cursor.kind == K.TYPEDEF_DECL or cursor.kind == K.TYPE_ALIAS_DECL:
        cursor = cr.canonical_decl(cursor.underlying_typedef_type)
    found = cursor.get_definition()
    return found if found is not None else cursor


def bases_of(cls):
    for child in cls.get_children():
        if child.kind == K.CXX_BASE_SPECIFIER:
            base = definition_of(child.referenced) if child.referenced is not None else None
            if base is None or base.kind == K.NO_DECL_FOUND:
                base = definition_of(cr.canonical_decl(child.type))
            if base is not None and base.kind != K.NO_DECL_FOUND:
                # A specialization leads to its template's own declaration.
                template = cr.specialized_template(base) if base.kind == K.CLASS_DECL else None
                yield definition_of(template) if template is not None else base


def lends_scope(cls):
    for child in cls.get_children():
        if child.kind == K.CXX_METHOD and child.spelling == "work_scope":
            result = child.result_type
            if result.kind == cr.cindex.TypeKind.LVALUEREFERENCE and is_ui_scope(result.get_pointee()):
                return True
    return False


def holds_ui_scope(type_, depth=0, by_value=True):
    """Whether a type is a UiScope or holds one: through a pointer, a
    reference, as a template's argument (std::unique_ptr<UiScope>,
    std::optional<UiScope>) or as a member of a class of the program's own
    held by value (a struct of the owner's state; a class it only points
    to is another's, whose scope it does not hold)."""
    if depth > 4:
        return False
    canonical = type_.get_canonical()
    if canonical.kind in (cr.cindex.TypeKind.POINTER, cr.cindex.TypeKind.LVALUEREFERENCE,
                          cr.cindex.TypeKind.RVALUEREFERENCE):
        return holds_ui_scope(canonical.get_pointee(), depth + 1, False)
    if is_ui_scope(canonical):
        return True
    for i in range(max(canonical.get_num_template_arguments(), 0)):
        argument = canonical.get_template_argument_type(i)
        if argument.kind != cr.cindex.TypeKind.INVALID and holds_ui_scope(argument, depth + 1, False):
            return True
    decl = canonical.get_declaration()
    if by_value and decl.kind in CLASS_KINDS and not outside_program(decl):
        held = definition_of(decl)
        key = held.get_usr() or held.hash
        if key not in HOLDS_SCOPE:
            HOLDS_SCOPE[key] = False  # a class holding itself through a pointer
            HOLDS_SCOPE[key] = any(c.kind == K.FIELD_DECL and holds_ui_scope(c.type, depth + 1)
                                   for c in held.get_children())
        return HOLDS_SCOPE[key]
    return False


HOLDS_SCOPE = {}


def outside_program(decl):
    """Whether a class is the library's or the toolkit's, not the program's
    own (std::, Gtk::, Glib::, grpc::, google::)."""
    top = decl
    while top.semantic_parent is not None and top.semantic_parent.kind != K.TRANSLATION_UNIT:
        top = top.semantic_parent
    return top.kind == K.NAMESPACE and top.spelling in ("std", "__gnu_cxx", "Gtk", "Gdk", "Glib", "Gio", "sigc",
                                                       "grpc", "google", "nlohmann", "boost", "fmt", "testing")


def holds_scope(cls):
    return any(c.kind == K.FIELD_DECL and holds_ui_scope(c.type) for c in cls.get_children())


def derives_from(cls, name, seen):
    """Whether the class is `name` or derives from it."""
    key = cls.get_usr() or cls.spelling
    if key in seen:
        return False
    seen.add(key)
    if cr.qualified_name(cls) == name:
        return True
    return any(derives_from(b, name, seen) for b in bases_of(cls))


def owner_kind(cls):
    if derives_from(cls, "app::Controller", set()):
        return "a controller"
    if derives_from(cls, "Gtk::Widget", set()):
        return None  # a view: its scope runs its own steps
    if any(lends_scope(c) or holds_scope(c) for c in lineage(cls, set())):
        return "a work owner"
    return None


def lineage(cls, seen):
    """The class and every class it derives from, however far down."""
    key = cls.get_usr() or cls.spelling
    if key in seen:
        return
    seen.add(key)
    yield cls
    for base in bases_of(cls):
        yield from lineage(base, seen)


def function_type_of(type_):
    """The function type a std::function (or a pointer) holds, or None."""
    canonical = type_.get_canonical()
    if canonical.kind == cr.cindex.TypeKind.POINTER:
        pointee = canonical.get_pointee()
        return pointee if pointee.kind == cr.cindex.TypeKind.FUNCTIONPROTO else None
    decl = canonical.get_declaration()
    if decl.kind == K.NO_DECL_FOUND or cr.qualified_name(decl) not in ("std::function", "std::move_only_function"):
        return None
    if canonical.get_num_template_arguments() < 1:
        return None
    held = canonical.get_template_argument_type(0)
    return held if held.kind == cr.cindex.TypeKind.FUNCTIONPROTO else None


def carried_task(type_, depth=0):
    """How a type carries an app::Task: "task" (the Task itself or inside a
    holder: std::optional, std::pair, std::vector), "maker" (a callable
    returning one), or None."""
    if depth > 4:
        return None
    if cr.is_task_type(type_):
        return "task"
    held = function_type_of(type_)
    if held is not None:
        return "maker" if carried_task(held.get_result(), depth + 1) else None
    canonical = without_reference(type_.get_canonical())
    if canonical.kind == cr.cindex.TypeKind.POINTER:
        return carried_task(canonical.get_pointee(), depth + 1)
    for i in range(max(canonical.get_num_template_arguments(), 0)):
        argument = canonical.get_template_argument_type(i)
        if argument.kind == cr.cindex.TypeKind.FUNCTIONPROTO:
            if carried_task(argument.get_result(), depth + 1):
                return "maker"
        elif argument.kind != cr.cindex.TypeKind.INVALID:
            found = carried_task(argument, depth + 1)
            if found:
                return found
    return None


# A template's parameter, a pack of them too (`T... tasks`, `T&&... tasks`).
TEMPLATE_PARAMETER = re.compile(r"^(const\s+)?(volatile\s+)?type-parameter-\d+-\d+(\s*&{1,2})?(\.\.\.)?$")


def parameters_of(fn):
    return [c for c in fn.get_children() if c.kind == K.PARM_DECL]


def without_reference(type_):
    if type_.kind in (cr.cindex.TypeKind.RVALUEREFERENCE, cr.cindex.TypeKind.LVALUEREFERENCE):
        return type_.get_pointee()
    return type_


def takes_owner(fn):
    """The owner class a function takes by reference or pointer, or inside
    a holder (std::shared_ptr, std::weak_ptr, std::reference_wrapper), or
    None."""
    for arg in parameters_of(fn):
        found = owner_in(arg.type, False, 0)
        if found is not None:
            return found
    return None


def owner_in(type_, held, depth):
    """The owner class a parameter's type reaches (`held`: through a
    reference, a pointer or a holder), or None."""
    if depth > 4:
        return None
    t = type_.get_canonical()
    if t.kind in (cr.cindex.TypeKind.RVALUEREFERENCE, cr.cindex.TypeKind.LVALUEREFERENCE,
                  cr.cindex.TypeKind.POINTER):
        return owner_in(t.get_pointee(), True, depth + 1)
    decl = definition_of(t.get_declaration())
    if held and decl is not None and decl.kind in CLASS_KINDS and owner_kind(decl) is not None:
        return decl
    for i in range(max(t.get_num_template_arguments(), 0)):
        argument = t.get_template_argument_type(i)
        if argument.kind != cr.cindex.TypeKind.INVALID:
            found = owner_in(argument, True, depth + 1)
            if found is not None:
                return found
    return None


def is_hook_setter(fn):
    """A setter handing the owner a hook it calls in its own operations, not
    a caller's task run there: named set_..., returning nothing, taking the
    hook alone, of the very type of a data member the class keeps to itself
    (where the hook is stored)."""
    if not fn.spelling.startswith("set_") or fn.result_type.kind != cr.cindex.TypeKind.VOID:
        return False
    parameters = parameters_of(fn)
    if len(parameters) != 1:
        return False
    hook = plain_spelling(parameters[0].type)
    owner = fn.semantic_parent
    return owner is not None and any(
        c.kind == K.FIELD_DECL and c.access_specifier != ACCESS.PUBLIC and plain_spelling(c.type) == hook
        for c in owner.get_children())


def plain_spelling(type_):
    """A type's canonical spelling without a reference or a const."""
    spelled = without_reference(type_.get_canonical()).get_canonical().spelling
    return re.sub(r"^const\s+", "", spelled)


def function_problems(fn):
    """What a member function a view reaches does wrong, as short texts."""
    found = []
    returned = carried_task(fn.result_type)
    if fn.kind == K.CXX_METHOD and fn.is_static_method():
        # No owner to run in (a factory or a helper), unless it is handed one.
        if returned and takes_owner(fn) is not None:
            found.append("is static and returns a Task working on an owner; an owner's operation returns Work")
        return found
    if returned == "task":
        found.append("returns a Task; an owner's operation returns Work")
    elif returned == "maker":
        found.append("returns a callable making a Task; an owner's operation returns Work")
    for arg in parameters_of(fn):
        carried = carried_task(arg.type)
        if carried == "task":
            found.append("takes a Task to run in the owner's scope; run it with as_work in an operation instead")
            break
        if carried == "maker" and not is_hook_setter(fn):
            found.append("takes a callable making a Task to run in the owner's scope; an owner's operation returns Work")
            break
        if fn.kind == K.FUNCTION_TEMPLATE and TEMPLATE_PARAMETER.match(arg.type.get_canonical().spelling):
            found.append("takes any type, a Task too, to run in the owner's scope; an owner's operation returns Work")
            break
    return found


def takes_widget(fn):
    """Whether a function is given a widget to show on: a view's own step."""
    for arg in parameters_of(fn):
        t = arg.type.get_canonical()
        if t.kind in (cr.cindex.TypeKind.LVALUEREFERENCE, cr.cindex.TypeKind.POINTER):
            decl = definition_of(t.get_pointee().get_declaration())
            if decl is not None and decl.kind in CLASS_KINDS and derives_from(decl, "Gtk::Widget", set()):
                return True
    return False


def free_function_problems(fn):
    """What a free function a header declares does wrong, as short texts: a
    Task working on an owner is the owner's operation run in the caller's
    scope, unless it is a view's step (given the widget it shows on)."""
    if carried_task(fn.result_type) and not takes_widget(fn):
        owner = takes_owner(fn)
        if owner is not None:
            return ["returns a Task working on %s; an owner's operation returns Work" % (owner.spelling or "an owner")]
    return []


def class_findings(cls):
    owner = owner_kind(cls)
    if owner is None:
        return []
    name = cls.spelling or "(anonymous)"
    found = []

    def add(cursor, what):
        found.append((cr.file_of(cursor), cursor.location.line, "%s::%s %s" % (name, cursor.spelling, what)))

    # A friend class reaches every member as a public one.
    friend_class = None
    for child in cls.get_children():
        if child.kind == K.FRIEND_DECL:
            for target in child.get_children():
                if target.kind in (K.TYPE_REF, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.TEMPLATE_REF):
                    friend_class = target.spelling.split()[-1] if target.spelling else "a class"
    for child in cls.get_children():
        if child.kind == K.FRIEND_DECL:
            for fn in child.get_children():
                if fn.kind in (K.FUNCTION_DECL, K.FUNCTION_TEMPLATE) and carried_task(fn.result_type):
                    add(fn, "is a friend returning a Task; an owner's operation returns Work")
            continue
        reached = ""
        if child.access_specifier != ACCESS.PUBLIC:
            if friend_class is None or child.kind not in FUNCTION_KINDS:
                continue
            reached = "(reached by friend %s) " % friend_class
        if child.kind in FUNCTION_KINDS:
            for what in function_problems(child):
                add(child, reached + what)
        elif child.kind == K.USING_DECLARATION:
            for target in child.get_children():
                if target.kind == K.OVERLOADED_DECL_REF:
                    targets = cr.overloaded_decls(target)
                else:
                    targets = [target.referenced] if target.referenced is not None else []
                for fn in targets:
                    if fn is not None and fn.kind in FUNCTION_KINDS:
                        for what in function_problems(fn):
                            add(child, "(brought in by using) " + what)
        elif child.kind in (K.FIELD_DECL, K.VAR_DECL):
            if carried_task(child.type) == "maker":
                add(child, "is a public callable returning a Task; an owner's operation returns Work")
    return found


def findings_in(tu, files):
    """[(path, line, message)] over the classes the files of `files` define."""
    found = []
    inside = cr.FileFilter(files)

    def walk(cursor):
        for child in cursor.get_children():
            if not inside(child):
                continue
            if child.kind in CLASS_KINDS and child.is_definition():
                found.extend(class_findings(child))
                walk(child)  # nested classes
            elif child.kind in (K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL):
                walk(child)
            elif child.kind in (K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE):
                if child.kind != K.CXX_METHOD and child.semantic_parent is not None and \
                        child.semantic_parent.kind not in CLASS_KINDS:
                    for what in free_function_problems(child):
                        found.append((cr.file_of(child), child.location.line, "%s %s" % (child.spelling, what)))
                walk(child)  # classes defined inside a function
            elif child.kind == K.COMPOUND_STMT or child.kind == K.DECL_STMT:
                walk(child)

    walk(tu.cursor)
    return found


def classes_in_source(tu, path):
    """The classes a source file defines, found from its own class keys."""
    return cr.defined_by_tokens(
        tu, path,
        lambda token: token.kind == cr.cindex.TokenKind.KEYWORD and token.spelling in ("class", "struct", "union"),
        lambda cursor: cursor.kind in CLASS_KINDS and cursor.is_definition())


def read_one(reader, path):
    tu = reader.read(path, bodies=False)
    found = []
    for cls in classes_in_source(tu, path):
        found.extend(class_findings(cls))
    return found, [e for e in cr.errors_of(tu) if os.path.realpath(e.split(":")[0]) == path]


MECHANISM = os.path.join("app", "core", "async") + os.sep


def check_paths(paths):
    files = sorted(set(os.path.realpath(f) for f in cr.source_files(paths, (".h", ".hpp", ".cc", ".cpp"))))
    files = [f for f in files if MECHANISM not in f]
    headers = [f for f in files if f.endswith((".h", ".hpp"))]
    # The headers are read together, once, as the prelude every source file
    # is read from; a source file is read when it defines a class of its own.
    sources = [f for f in files if not f.endswith((".h", ".hpp")) and cr.may_define_class(f)]
    results, (in_headers, header_errors) = cr.run_over(sources, read_one, headers=headers,
                                                       on_prelude=lambda tu: prelude_findings(tu, headers))
    return cr.gathered(results, in_headers, header_errors)


def prelude_findings(tu, headers):
    """The findings in the headers read together as the prelude, and the
    errors of that reading in them (a declaration the compiler could not
    read is one the rules cannot see)."""
    inside = frozenset(os.path.realpath(h) for h in headers)
    errors = [e for e in cr.errors_of(tu) if os.path.realpath(e.rsplit(":", 2)[0]) in inside]
    return findings_in(tu, inside), errors


# The pieces of app/core the rules speak of, for the self-test.
PRELUDE = """
namespace std {
template <typename F> class function;
template <typename R, typename... A> class function<R(A...)> { public: R operator()(A...) const; };
class string { public: string(const char*); };
template <typename T> class optional { public: optional(); };
template <typename A, typename B> struct pair { A first; B second; };
template <typename T> class vector { public: vector(); };
template <typename T> class shared_ptr { public: T* get() const; };
}
namespace app {
template <typename T = void> class Task { public: Task(Task&&); ~Task(); };
template <typename T = void> class Work { public: Work(Work&&); ~Work(); };
class UiScope { public: void spawn(Task<void>); };
class Controller { public: virtual ~Controller(); };
}
using namespace app;
"""

BAD = {
    "a controller's public task, its base declared after it": """
        class MyController;
        class ListController;
        class MyController : public Controller {};
        class ListController : public MyController { public: Task<void> load(); };""",
    "an owner's public task": """
        class Inbox { public: UiScope& work_scope() { return s_; } Task<bool> mark(std::string id); private: UiScope s_; };""",
    "a struct owner with a pure virtual task": """
        struct Model { UiScope& work_scope(); virtual Task<int> count() = 0; };""",
    "a qualified app::Task": """
        class C : public Controller { public: app::Task<> load(); };""",
    "a trailing return type": """
        class C : public Controller { public: auto load() -> Task<int>; };""",
    "an attribute before the type": """
        class C : public Controller { public: [[nodiscard]] Task<int> load(); };""",
    "an alias of a task": """
        using Job = app::Task<void>;
        class C : public Controller { public: Job load(); };""",
    "a typedef of a task in the class": """
        class C : public Controller { public: typedef Task<bool> Step; Step save(); };""",
    "a friend returning a task": """
        class C : public Controller { friend Task<void> run(C& c); };""",
    "a base's private task made public by using": """
        class B : public Controller { protected: Task<void> load(); };
        class C : public B { public: using B::load; };""",
    "a class defined in a source file": """
        namespace { class Local : public Controller { public: Task<void> go(); }; }""",
    "a public spawn of a caller's task": """
        class C : public Controller { public: void spawn(Task<void> task); };""",
    "a spawn taking the task by reference": """
        class C : public Controller { public: void spawn(Task<void>&& task); };""",
    "an owner holding a scope without lending it": """
        class Service { public: Task<void> refresh(); private: UiScope scope_; };""",
    "a public callable returning a task": """
        class C : public Controller { public: std::function<Task<>()> reload; };""",
    "a template owner": """
        template <typename Row> class ListBase : public Controller { public: Task<Row> first(); };""",
    "a struct's default public access": """
        struct C : Controller { Task<void> load(); };""",
    "an owner by its base's scope": """
        class B { public: UiScope& work_scope(); private: UiScope s_; };
        class C : public B { public: Task<void> load(); };""",
    # Plain spellings the check let pass once.
    "a public static task taking the owner": """
        class C : public Controller { public: static Task<void> load(C& c); };""",
    "a free task taking an owner, in a header": """
        class C : public Controller {};
        Task<void> load(C& c);""",
    "a public spawn of any type": """
        class C : public Controller { public: template <class T> void spawn(T task); };""",
    "a friend class reaching a private task": """
        class View;
        class C : public Controller { friend class View; Task<void> load(); };""",
    "a service holding its scope by a pointer": """
        namespace std { template <typename T> class unique_ptr { public: T* get() const; }; }
        class Service { public: Task<void> refresh(); private: std::unique_ptr<UiScope> scope_; };""",
    "a public run of a caller's task maker": """
        class C : public Controller { public: void run(std::function<Task<>()> make); };""",
    # Spellings the code base's own shapes use that the check let pass once.
    "a public optional task": """
        class C : public Controller { public: std::optional<Task<void>> load(); };""",
    "a public pair holding a task": """
        class C : public Controller { public: std::pair<Task<int>, int> load(); };""",
    "a public function returning a task maker": """
        class C : public Controller { public: std::function<Task<>()> loader(); };""",
    "a scope held inside a member struct": """
        class Service { public: Task<void> refresh(); private: struct State { UiScope scope; }; State state_; };""",
    "an owner two bases down": """
        class A { public: UiScope& work_scope(); private: UiScope s_; };
        class B : public A {};
        class C : public B { public: Task<void> load(); };""",
    "an owner passed by shared_ptr to a free task": """
        class C : public Controller {};
        Task<void> load(std::shared_ptr<C> c);""",
    "an owner passed by shared_ptr to a static task": """
        class C : public Controller { public: static Task<void> load(std::shared_ptr<C> c); };""",
    "a variadic runner": """
        class C : public Controller { public: template <class... T> void spawn(T&&... tasks); };""",
    "a vector-of-tasks runner": """
        class C : public Controller { public: void run_all(std::vector<Task<void>> tasks); };""",
    "a set_ runner storing no hook": """
        class C : public Controller { public: void set_off(std::function<Task<>()> make); };""",
    "a set_ runner taking more than its hook": """
        class C : public Controller {
         public: void set_and_run(std::function<Task<>()> make, int times);
         private: std::function<Task<>()> hook_; };""",
}
GOOD = {
    "work and private tasks": """
        class ListController : public Controller {
         public:
          Work<void> load();
          static Task<int> open(std::string path);  // no owner yet to run in
          void set_hook(std::function<Task<void>()> hook);  // a callback handed in
         protected:
          virtual Task<int> list_page(int page) = 0;
          void spawn(Task<void> task);
         private:
          Task<void> run(int a);
          std::function<Task<void>()> hook_;
          struct Step { Task<int> go(); };
        };""",
    "a plain class": "class Repository { public: Task<int> count(); };",
    "a plain class holding a struct of its own": """
        class Repository { public: Task<int> count(); private: struct State { int n; }; State state_; };""",
    "a hook setter taking its hook by reference": """
        class C : public Controller {
         public: void set_hook(const std::function<Task<void>()>& hook);
         private: std::function<Task<void>()> hook_; };""",
    "a free task on no owner": "class Repository; Task<int> count(Repository& r); Task<void> wait(int ms);",
    "a view's dialog over a controller": """
        namespace Gtk { class Widget { public: virtual ~Widget(); }; }
        class C : public Controller { public: Work<void> save(); };
        Task<void> show_edit_dialog(Gtk::Widget& context, C& controller);""",
    "a friend class and no task to reach": """
        class View; class C : public Controller { friend class View; Work<void> go(); void helper(); };""",
    "an owner lending its scope": """
        class Inbox { public: Work<bool> mark(std::string id); UiScope& work_scope() { return s_; } private: UiScope s_; };""",
    "an interface a service is given": """
        class Gateway { public: virtual ~Gateway(); virtual Task<void> disconnect() = 0; };""",
}


def check_snippet(text):
    tu, path = cr.read_snippet(PRELUDE + text, name="check_work_case.cc", bodies=False)
    errors = [e for e in cr.errors_of(tu) if "check_work_case.cc" in e]
    return findings_in(tu, frozenset([path])), errors


# Headers read together as the prelude: each must be reported.
BAD_HEADERS = {
    "a header the compiler cannot read": {
        "owner.h": "#include \"core.h\"\nclass C : public app::Controler { public: Task<void> load(); };\n",
    },
}


def check_headers(files):
    """(findings, errors) of headers read as check_paths reads them, from a
    directory of their own holding the self-test's prelude as core.h."""
    import tempfile
    with tempfile.TemporaryDirectory(prefix="check-work-case-") as directory:
        paths = []
        for name, text in dict(files, **{"core.h": "#pragma once\n" + PRELUDE}).items():
            path = os.path.join(directory, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            paths.append(os.path.realpath(path))
        _, tu = cr.build_prelude(["-std=c++20"], directory, sorted(paths), outside=False)
        return prelude_findings(tu, paths)


def self_test():
    failed = []
    for name, files in BAD_HEADERS.items():
        _, errors = check_headers(files)
        if not errors:
            failed.append("not caught: " + name)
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
