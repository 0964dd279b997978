// Imports: "import a.b", "from a import b", relative and star imports, as the import statement
// does them, and the builtins.
//
// The rule that makes it safe: a module imported already is taken from sys.modules without the
// import machinery only while __import__ of the code's builtins is the interpreter's own and the
// module's own import has finished (its __spec__ is not initialising); then the statement would
// find the very same module and run no code. In every other case (a replaced __import__, a
// module still being imported, a missing name that may be a submodule) the statement's own way
// is taken: the replacement is called as the statement calls it, or the machinery runs.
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

// The import statement's call: "from <name> import <fromlist>" at `level`, from code of the
// module with these globals. The interpreter's own __import__ is skipped for the machinery
// itself, as the statement skips it; a replacement is called as the statement calls it,
// __import__(name, globals, None, fromlist, level) (None: the code runs in a function).
static Ref import_statement(const Ref& name, const Ref& globals, const Ref& fromlist, int level) {
    PyObject* builtins = builtins_of(globals);
    PyObject* hook = builtins ? PyDict_GetItemString(builtins, "__import__") : nullptr;  // borrowed
    if (!hook) raise(PyExc_ImportError, "__import__ not found");
    if (is_own_import_hook(hook))
        return Ref::steal(PyImport_ImportModuleLevelObject(name.get(), globals.get(), nullptr, fromlist.get(), level));
    return Ref::borrow(hook)(name, globals ? globals : None(), None(), fromlist, level);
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

Ref import(const char* name) {
    // A module imported already, and not being imported right now: the one in sys.modules,
    // which is what the import returns, without its round trip through __import__.
    if (own_import_hook(Ref())) {
        Ref mod = module_in_sys_modules(detail::name(name));
        if (mod && !mod.is_none() && !import_in_progress(mod)) return mod;
    }
    Ref top = Ref::steal(PyImport_ImportModule(name));
    // PyImport_ImportModule returns the named module itself (a.b.c), not the top package.
    return top;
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

std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level) {
    if (level == 0) {
        if (auto loaded = from_loaded_module(globals, module, names)) return std::move(*loaded);
    } else if (level > 0) {
        const std::string absolute = absolute_name(globals, module, level);
        if (!absolute.empty()) {
            if (auto loaded = from_loaded_module(globals, absolute.c_str(), names)) return std::move(*loaded);
        }
    }
    std::vector<Ref> fl;
    for (const auto& n : names) fl.push_back(str(n));
    Ref mod = import_statement(str(module), globals, tuple(fl), level);
    std::vector<Ref> out;
    for (const auto& n : names) {
        PyObject* v = PyObject_GetAttrString(mod.get(), n.c_str());
        if (!v) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
            PyErr_Clear();
            std::string modname = mod.attr_or("__name__", str(module)).str();
            Ref err = Ref::borrow(PyExc_ImportError)(
                "cannot import name '" + n + "' from '" + modname + "'", kw("name", modname));
            PyErr_SetObject(PyExc_ImportError, err.get());
            throw_pending();
        }
        out.push_back(Ref::steal_or_null(v));
    }
    return out;
}

void from_import_into(const Ref& globals, const char* module,
                      const std::vector<std::pair<std::string, std::string>>& names, int level) {
    std::vector<std::string> plain;
    for (const auto& p : names) plain.push_back(p.first);
    std::vector<Ref> objs = from_import(globals, module, plain, level);
    for (size_t i = 0; i < names.size(); ++i) {
        // Bound under an interned str, as the import statement binds its names.
        Ref key = Ref::steal_or_null(PyUnicode_InternFromString(names[i].second.c_str()));
        if (!key) throw_pending();
        globals.set_item(key, objs[i]);
    }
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

void star_import_into(const Ref& globals, const char* module, int level) {
    Ref mod = import_statement(str(module), globals, tuple({str("*")}), level);
    bind_star_names(globals, mod);
}

static Ref interned_text(const char* text, size_t size) {
    PyObject* s = PyUnicode_FromStringAndSize(text, static_cast<Py_ssize_t>(size));
    if (!s) throw_pending();
    PyUnicode_InternInPlace(&s);
    return Ref::steal(s);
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
    const Ref key = interned_text(module, std::strlen(module));
    if (Ref mod = loaded(module)) {
        globals_.set_item(key, mod);
        return;
    }
    forget();
    globals_.set_item(key, import(module));
}

void ImportStatements::from_import(const char* module, const char* const* names, size_t count, int level) {
    const std::string absolute = level == 0 ? std::string(module) : level > 0 ? absolute_name(globals_, module, level) : std::string();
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
    from_import_into(globals_, module, bound_as, level);
}

void ImportStatements::star_import(const char* module, int level) {
    // A module imported already that is no package: the import statement takes it as it is
    // (a package's "*" may import the submodules its __all__ names, through the machinery).
    const std::string absolute = level == 0 ? std::string(module) : level > 0 ? absolute_name(globals_, module, level) : std::string();
    if (Ref mod = absolute.empty() ? Ref() : loaded(absolute)) {
        if (!mod.has_attr("__path__")) {
            bind_star_names(globals_, mod);
            return;
        }
    }
    forget();
    star_import_into(globals_, module, level);
}

// The one way to the builtins: the dict of the builtins module, looked up once and kept for the
// life of the process. A null Ref when there is no such builtin.
static Ref find_builtin(const char* name) {
    static PyObject* builtins = nullptr;
    if (!builtins) builtins = Ref::steal(PyImport_ImportModule("builtins")).attr("__dict__").release();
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
