// Imports: "import a.b", "from a import b", relative and star imports, as the import statement
// does them, and the builtins.
//
// The rule that makes it safe: a module imported already is taken from sys.modules without the
// import machinery only while __import__ of the code's builtins is the interpreter's own and the
// module's own import has finished (its __spec__ is not initialising); then the statement would
// find the very same module and run no code. In every other case (a replaced __import__, a
// module still being imported, a missing name that may be a submodule) the statement's own way
// is taken: the replacement is called as the statement calls it, with the module's globals as
// its locals at module level and None in a function, and what it returns is what is bound; or
// the machinery runs. A name the module lacks is taken by Python's own IMPORT_FROM, so its
// sys.modules fallback and its error are the running interpreter's. The layer's own imports
// (import(): modules its C++ uses, which the Python module never imports) go to the machinery
// itself and never reach a replaced __import__.
#include "internal.h"

#include <cstring>
#include <optional>
#include <string>

namespace py {

// Whether `hook` is the interpreter's own __import__ (the builtin function of the builtins
// module), which the import statement skips for the import machinery itself.
static bool is_own_import_hook(PyObject* hook) {
    static PyObject* known = nullptr;  // the hook last found to be the interpreter's own (held)
    if (hook && hook == known) return true;
    if (!hook || !PyCFunction_Check(hook)) return false;
    PyObject* self = PyCFunction_GetSelf(hook);
    if (!self || !PyModule_Check(self)) return false;
    const char* modname = PyModule_GetName(self);
    if (!modname) {
        PyErr_Clear();
        return false;
    }
    if (std::strcmp(modname, "builtins") != 0) return false;
    Py_INCREF(hook);
    Py_XDECREF(known);
    known = hook;
    return true;
}

// The builtins that code of the module with these globals runs with, as Python finds them for
// a function of the module: its __builtins__ (a module or a dict), else the current ones.
// Borrowed; null when there are none.
static PyObject* builtins_of(const Ref& globals) {
    if (globals.is_dict()) {
        if (PyObject* b = PyDict_GetItemString(globals.get(), "__builtins__")) {
            if (PyModule_Check(b)) b = PyModule_GetDict(b);
            if (b && PyDict_Check(b)) return b;
        }
    }
    return PyEval_GetBuiltins();
}

// True while the __import__ of these globals' builtins is the interpreter's own: only then may
// an import skip it.
static bool own_import_hook(const Ref& globals) {
    PyObject* builtins = builtins_of(globals);  // borrowed
    return is_own_import_hook(builtins ? PyDict_GetItemString(builtins, "__import__") : nullptr);
}

// Where an import statement runs: at module level its locals are the module's globals, in a
// function there are none (None), as Python passes them to __import__.
enum class Scope { module_level, function };

// The import statement's call: "from <name> import <fromlist>" at `level` (fromlist None for a
// plain "import <name>"), from code of the module with these globals. The interpreter's own
// __import__ is skipped for the machinery itself, as the statement skips it; a replacement is
// called as the statement calls it, __import__(name, globals, locals, fromlist, level).
static Ref import_statement(const Ref& name, const Ref& globals, Scope scope, const Ref& fromlist, int level) {
    PyObject* builtins = builtins_of(globals);
    PyObject* hook = builtins ? PyDict_GetItemString(builtins, "__import__") : nullptr;  // borrowed
    if (!hook) raise(PyExc_ImportError, "__import__ not found");
    const Ref& g = globals ? globals : None();
    const Ref locals = scope == Scope::module_level ? g : None();
    if (is_own_import_hook(hook))
        return Ref::steal(PyImport_ImportModuleLevelObject(name.get(), g.get(), locals.get(), fromlist.get(), level));
    return Ref::borrow(hook)(name, g, locals, fromlist, level);
}

// Python's own IMPORT_FROM on a module that has no attribute `name`: the statement
// "from module import <name>" compiled once, its name swapped in, run with an __import__ that
// gives the module. Python then takes sys.modules["<module>.<name>"] where there is one (a
// submodule whose import is still running, or whose attribute was removed), else raises its
// ImportError, word for word as the running version words it, with its attributes. (A module's
// __getattr__ is asked once more there: this is the rare path of a name that is missing.)
static Ref python_import_from(const Ref& mod, const Ref& name) {
    static PyObject* statement = nullptr;  // the code object, kept for good
    static PyObject* builtins = nullptr;   // {"__import__": gives the module}, kept for good
    if (!statement) {
        Ref compile = builtin("compile");
        Ref code = compile("from module import name", "<import>", "exec");
        Ref give = builtin("eval")("lambda name, globals, *rest: globals[name]", dict());
        Ref b = dict({{"__import__", give}});
        builtins = b.release();
        statement = code.release();
    }
    Ref code = Ref::borrow(statement).call("replace", kw("co_names", tuple({str("module"), name})));
    Ref globals = dict({{"__builtins__", Ref::borrow(builtins)}, {"module", mod}});
    Ref locals = dict();
    try {
        Ref::steal(PyEval_EvalCode(code.get(), globals.get(), locals.get()));
    } catch (const Error& e) {
        // The error is the statement's; the frame of the compiled line is no part of its story.
        if (e.value()) PyException_SetTraceback(e.value().get(), Py_None);
        throw Error(e.type(), e.value(), Ref());
    }
    return locals.item(name);
}

// What IMPORT_FROM takes of the module the statement got: its attribute, else what Python's
// own IMPORT_FROM finds or raises.
static Ref take_name(const Ref& mod, const Ref& name) {
    PyObject* v = PyObject_GetAttr(mod.get(), name.get());
    if (v) return Ref::steal(v);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
    PyErr_Clear();
    return python_import_from(mod, name);
}

// getattr(obj, name, None) for an interned name kept for good: a new reference, or null when
// there is no such attribute.
static PyObject* attr_if_any(PyObject* obj, PyObject*& name, const char* text) {
    if (!name) {
        name = PyUnicode_InternFromString(text);
        if (!name) throw_pending();
    }
    PyObject* v = PyObject_GetAttr(obj, name);
    if (!v) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
        PyErr_Clear();
    }
    return v;
}

// Whether the module's own import is still running (another thread, or an import cycle): the
// import machinery then knows what to wait for or what to report.
static bool import_in_progress(const Ref& mod) {
    static PyObject* spec_name = nullptr;
    static PyObject* initializing_name = nullptr;
    Ref module_spec = Ref::steal_or_null(attr_if_any(mod.get(), spec_name, "__spec__"));
    if (!module_spec || module_spec.is_none()) return false;
    Ref initializing = Ref::steal_or_null(attr_if_any(module_spec.get(), initializing_name, "_initializing"));
    return initializing && initializing.truthy();
}

// The module of that name in sys.modules (a new reference), or null. Read from the dict itself:
// whether the module's import is still running is for the caller to ask.
static Ref module_in_sys_modules(const Ref& name) {
    PyObject* modules = PyImport_GetModuleDict();  // borrowed
    PyObject* mod = modules ? PyDict_GetItemWithError(modules, name.get()) : nullptr;
    if (!mod) {
        PyErr_Clear();
        return Ref();
    }
    return Ref::borrow(mod);
}

static Ref interned_text(const char* text, size_t size) {
    PyObject* s = PyUnicode_FromStringAndSize(text, static_cast<Py_ssize_t>(size));
    if (!s) throw_pending();
    PyUnicode_InternInPlace(&s);
    return Ref::steal(s);
}

Ref import(const char* name) {
    const Ref key = detail::name(name);
    // A module imported already, and not being imported right now: the one in sys.modules,
    // which is what the import returns, without its round trip through the machinery.
    Ref mod = module_in_sys_modules(key);
    if (mod && !mod.is_none() && !import_in_progress(mod)) return mod;
    // The machinery itself (PyImport_ImportModule would call a replaced __import__): it gives
    // the top package, so the named module is then read from sys.modules.
    Ref top = Ref::steal(PyImport_ImportModuleLevelObject(key.get(), nullptr, nullptr, nullptr, 0));
    if (!std::strchr(name, '.')) return top;
    Ref named = Ref::steal_or_null(PyImport_GetModule(key.get()));
    if (!named) {
        if (!PyErr_Occurred()) PyErr_SetObject(PyExc_KeyError, key.get());
        throw_pending();
    }
    return named;
}

// "from a.b import x, y" of a module already imported, and not being imported right now, whose
// names are all there: what the import statement ends with, without going through the import
// machinery (which, for a package, runs its Python step for the names list). Empty when it is
// not so: the caller then takes the whole import.
static std::optional<std::vector<Ref>> from_loaded_module(const Ref& globals, const char* module,
                                                          const std::vector<std::string>& names) {
    if (!own_import_hook(globals)) return std::nullopt;
    Ref mod = module_in_sys_modules(str(module));
    if (!mod || mod.is_none()) return std::nullopt;
    // A module whose import has not finished (another thread, or a cycle) takes the import's
    // own way, which waits for it or reports the cycle.
    if (import_in_progress(mod)) return std::nullopt;
    std::vector<Ref> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        Ref key = Ref::steal_or_null(PyUnicode_FromStringAndSize(n.data(), static_cast<Py_ssize_t>(n.size())));
        if (!key) throw_pending();
        Ref v = Ref::steal_or_null(PyObject_GetAttr(mod.get(), key.get()));
        if (!v) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
            PyErr_Clear();
            return std::nullopt;  // perhaps a submodule still to import
        }
        out.push_back(std::move(v));
    }
    return out;
}

// The absolute name of a relative import ("from ..a import x" in package p.q: "p.a"), as the
// import statement works it out from the importing module's __package__. Empty where that is
// not plain (no __package__, or one too short for the level): the full import then reports it.
static std::string absolute_name(const Ref& globals, const char* module, int level) {
    if (!globals.is_dict()) return std::string();
    static PyObject* package_key = PyUnicode_InternFromString("__package__");  // kept for good
    if (!package_key) throw_pending();
    PyObject* package = PyDict_GetItem(globals.get(), package_key);
    if (!package || !PyUnicode_Check(package)) return std::string();
    std::string base = Ref::borrow(package).as_text();
    if (base.empty()) return std::string();
    for (int i = 1; i < level; ++i) {
        const size_t dot = base.rfind('.');
        if (dot == std::string::npos) return std::string();
        base.resize(dot);
    }
    return *module ? base + "." + module : base;
}

// The absolute name of a statement's module where the fast way may take it; empty otherwise.
static std::string loaded_name(const Ref& globals, const char* module, int level) {
    return level == 0 ? std::string(module) : level > 0 ? absolute_name(globals, module, level) : std::string();
}

// The statement's import of the module for these names (the fromlist).
static Ref import_for_names(const Ref& globals, Scope scope, const char* module,
                            const std::vector<std::string>& names, int level) {
    std::vector<Ref> fl;
    fl.reserve(names.size());
    for (const auto& n : names) fl.push_back(str(n));
    return import_statement(str(module), globals, scope, tuple(fl), level);
}

std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level) {
    const std::string absolute = loaded_name(globals, module, level);
    if (!absolute.empty()) {
        if (auto loaded = from_loaded_module(globals, absolute.c_str(), names)) return std::move(*loaded);
    }
    Ref mod = import_for_names(globals, Scope::function, module, names, level);
    std::vector<Ref> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(take_name(mod, str(n)));
    return out;
}

// "from <module> import a as b, ...": the import, then each name taken and bound in turn, as the
// statement binds it (a name that is missing leaves the ones before it bound).
static void from_statement(const Ref& globals, Scope scope, const char* module,
                           const std::vector<std::pair<std::string, std::string>>& names, int level) {
    std::vector<std::string> plain;
    plain.reserve(names.size());
    for (const auto& p : names) plain.push_back(p.first);
    Ref mod = import_for_names(globals, scope, module, plain, level);
    for (const auto& p : names) {
        Ref v = take_name(mod, interned_text(p.first.data(), p.first.size()));
        // Bound under an interned str, as the import statement binds its names.
        globals.set_item(interned_text(p.second.data(), p.second.size()), v);
    }
}

void from_import_into(const Ref& globals, const char* module,
                      const std::vector<std::pair<std::string, std::string>>& names, int level) {
    std::vector<std::string> plain;
    for (const auto& p : names) plain.push_back(p.first);
    const std::string absolute = loaded_name(globals, module, level);
    if (!absolute.empty()) {
        if (auto loaded = from_loaded_module(globals, absolute.c_str(), plain)) {
            for (size_t i = 0; i < names.size(); ++i)
                globals.set_item(interned_text(names[i].second.data(), names[i].second.size()), (*loaded)[i]);
            return;
        }
    }
    from_statement(globals, Scope::function, module, names, level);
}

// What "from <module> import *" binds of the module: the names of __all__, else the public ones.
static void bind_star_names(const Ref& globals, const Ref& mod) {
    Ref all = mod.attr_or("__all__", Ref());
    if (all) {
        for (const Ref& n : all.to_vector()) globals.set_item(n, Ref::steal(PyObject_GetAttr(mod.get(), n.get())));
        return;
    }
    Ref d = mod.attr("__dict__");
    if (!PyDict_Check(d.get()) || !PyDict_Check(globals.get())) {
        for (const Ref& n : d.call("keys").to_vector()) {
            std::string s = n.as_text();
            if (!s.empty() && s[0] != '_') globals.set_item(n, d.item(n));
        }
        return;
    }
    // The names as they are now (binding them changes no dict of the module's).
    Ref keys = Ref::steal(PyDict_Keys(d.get()));
    const Py_ssize_t n = PyList_Size(keys.get());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* key = PyList_GetItem(keys.get(), i);  // borrowed
        if (!PyUnicode_Check(key)) {
            Ref::borrow(key).as_text();  // the error a non-text name gives
            continue;
        }
        if (PyUnicode_GetLength(key) == 0 || PyUnicode_ReadChar(key, 0) == '_') continue;
        PyObject* value = PyDict_GetItemWithError(d.get(), key);  // borrowed
        if (!value) {
            if (PyErr_Occurred()) throw_pending();
            continue;  // removed meanwhile
        }
        if (PyDict_SetItem(globals.get(), key, value) < 0) throw_pending();
    }
}

static void star_statement(const Ref& globals, Scope scope, const char* module, int level) {
    Ref mod = import_statement(str(module), globals, scope, tuple({str("*")}), level);
    bind_star_names(globals, mod);
}

void star_import_into(const Ref& globals, const char* module, int level) {
    star_statement(globals, Scope::function, module, level);
}

Ref ImportStatements::loaded(const std::string& absolute) {
    if (!hook_checked_) {
        own_hook_ = own_import_hook(globals_);
        hook_checked_ = true;
    }
    if (!own_hook_) return Ref();
    for (const auto& m : modules_) {
        if (m.first == absolute) return m.second;
    }
    Ref mod = module_in_sys_modules(str(absolute));
    if (!mod) return Ref();
    // A module whose import has not finished (another thread, or a cycle) takes the import's
    // own way, which waits for it or reports the cycle.
    if (mod.is_none() || import_in_progress(mod)) return Ref();
    modules_.emplace_back(absolute, mod);
    return mod;
}

void ImportStatements::import_module(const char* module) {
    // "import a.b" binds what __import__ returns, the top package, under its name "a".
    const char* dot = std::strchr(module, '.');
    const size_t top_length = dot ? static_cast<size_t>(dot - module) : std::strlen(module);
    const Ref key = interned_text(module, top_length);
    if (Ref mod = loaded(module)) {
        Ref top = dot ? loaded(std::string(module, top_length)) : mod;
        if (top) {
            globals_.set_item(key, top);
            return;
        }
    }
    forget();
    globals_.set_item(key, import_statement(interned_text(module, std::strlen(module)), globals_, Scope::module_level,
                                            None(), 0));
}

void ImportStatements::from_import(const char* module, const char* const* names, size_t count, int level) {
    const std::string absolute = loaded_name(globals_, module, level);
    if (Ref mod = absolute.empty() ? Ref() : loaded(absolute)) {
        // All the names are there: bound under interned strs, as the import statement binds them.
        std::vector<std::pair<Ref, Ref>> bound;
        bound.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const char* as = std::strstr(names[i], " as ");
            const Ref name = interned_text(names[i], as ? static_cast<size_t>(as - names[i]) : std::strlen(names[i]));
            Ref v = Ref::steal_or_null(PyObject_GetAttr(mod.get(), name.get()));
            if (!v) {
                if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
                PyErr_Clear();
                break;  // perhaps a submodule still to import
            }
            bound.emplace_back(as ? interned_text(as + 4, std::strlen(as + 4)) : name, std::move(v));
        }
        if (bound.size() == count) {
            for (const auto& kv : bound) globals_.set_item(kv.first, kv.second);
            return;
        }
    }
    forget();
    std::vector<std::pair<std::string, std::string>> bound_as;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = names[i];
        const size_t as = name.find(" as ");
        if (as == std::string::npos)
            bound_as.emplace_back(name, name);
        else
            bound_as.emplace_back(name.substr(0, as), name.substr(as + 4));
    }
    from_statement(globals_, Scope::module_level, module, bound_as, level);
}

void ImportStatements::star_import(const char* module, int level) {
    // A module imported already that is no package: the import statement takes it as it is
    // (a package's "*" may import the submodules its __all__ names, through the machinery).
    const std::string absolute = loaded_name(globals_, module, level);
    if (Ref mod = absolute.empty() ? Ref() : loaded(absolute)) {
        if (!mod.has_attr("__path__")) {
            bind_star_names(globals_, mod);
            return;
        }
    }
    forget();
    star_statement(globals_, Scope::module_level, module, level);
}

// The one way to the builtins: the dict of the builtins module, looked up once and kept for the
// life of the process. A null Ref when there is no such builtin.
static Ref find_builtin(const char* name) {
    static PyObject* builtins = nullptr;
    if (!builtins) builtins = import("builtins").attr("__dict__").release();
    return Ref::borrow_or_null(PyDict_GetItem(builtins, detail::name(name).get()));  // borrowed, no error set
}

[[noreturn]] static void raise_name_error(const char* name) {
    raise(PyExc_NameError, std::string("name '") + name + "' is not defined");
}

Ref builtin(const char* name) {
    Ref v = find_builtin(name);
    if (!v) raise_name_error(name);
    return v;
}

}  // namespace py
