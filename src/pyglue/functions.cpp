// Function objects with C++ bodies that behave like Python functions: they bind as methods,
// take keywords, carry __name__, __qualname__, __module__, __defaults__, __kwdefaults__,
// __code__ and __signature__, and bind their arguments with Python's checks and messages. Other
// code can treat them as it treats Python's functions: they take attributes (__dict__), weak
// references (so weakref.WeakMethod keeps a bound one), and copy and pickle as themselves, by
// their module and qualified name. inspect.isfunction stays false: only Python's own function
// type passes it.
//
// The rule that makes it safe: a call from Python binds every argument, in Python's order and
// with its errors, into a bound call object before the body runs; the body gets borrowed
// arguments held by the call object for the whole call, and whatever it throws is turned into
// the Python error it stands for (guard). The function holds its module's globals, defaults,
// prototype and attribute dict where the cyclic collector sees them (tp_traverse), so a module
// and its functions, and a function kept in its own attributes, are collected like Python's.
// What a C++ body captures (the Refs of a lambda) the collector cannot see: it is held until
// the function is freed, and a cycle through it is never collected. So a body captures only
// what cannot lead back to its function, or drops it itself when done (as a worker's does).
#include "internal.h"

#include <structmember.h>

#include <string>
#include <string_view>

namespace py {

namespace detail {
PyTypeObject* function_type = nullptr;
}  // namespace detail

using detail::FunctionObject;
using detail::ParameterLayout;
using detail::as_function;
using detail::function_type;
using detail::make_function;

namespace {

PyObject* method_type = nullptr;  // types.MethodType

// The parts of a function object that only this file uses: the attributes set on it and the
// list of its weak references. The type's basic size is this one's.
struct FunctionWithAttributes {
    FunctionObject function;
    PyObject* dict;      // made when first used
    PyObject* weakrefs;
};
FunctionWithAttributes* with_attributes(PyObject* o) { return reinterpret_cast<FunctionWithAttributes*>(o); }

// "Class.name" for a method, made the first time it is asked for (most never are).
PyObject* qualname_of(FunctionObject* f) {
    if (!f->qualname) f->qualname = PyUnicode_FromFormat("%U.%U", f->owner, f->name);
    return f->qualname;
}

// Python names a function by its qualified name in the errors of its calls.
std::string fn_name(FunctionObject* f) {
    if (!qualname_of(f)) throw_pending();
    return Ref::borrow(f->qualname).as_text();
}

[[noreturn]] void type_error(FunctionObject* f, const std::string& what) {
    raise(PyExc_TypeError, fn_name(f) + "() " + what);
}

std::string plural(Py_ssize_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += (i + 1 == names.size()) ? (names.size() > 2 ? ", and " : " and ") : ", ";
        out += "'" + names[i] + "'";
    }
    return out;
}

// The default of a keyword-only parameter, borrowed; null when it has none. __kwdefaults__ is
// a dict that Python code may fill, so a key's __eq__ can raise here: that error is Python's.
PyObject* kwdefault(FunctionObject* f, PyObject* name) {
    PyObject* d = f->kwdefaults ? PyDict_GetItemWithError(f->kwdefaults, name) : nullptr;
    if (!d && PyErr_Occurred()) throw_pending();
    return d;
}

// Binds call arguments to the parameter layout of the function the way Python does, with
// Python's checks in Python's order and its messages. `argv` holds the `nargs` positional
// arguments (borrowed); the bound values go into `bound`, which has one empty slot per
// parameter (positional, keyword-only, *args, **kwargs).
void bind_arguments(FunctionObject* f, PyObject* const* argv, Py_ssize_t nargs, PyObject* kwargs, Ref* bound) {
    const Py_ssize_t npos = f->argcount;
    const Py_ssize_t nkwo = f->kwonlycount;
    const Py_ssize_t ndef = f->defaults ? PyTuple_Size(f->defaults) : 0;
    const bool has_keywords = kwargs && PyDict_Size(kwargs) > 0;

    for (Py_ssize_t i = 0; i < nargs && i < npos; ++i) bound[i] = Ref::borrow(argv[i]);
    // The common call: positional arguments only, each parameter given or defaulted.
    if (!has_keywords && nkwo == 0 && !f->varargs && !f->varkw && nargs <= npos && nargs >= npos - ndef) {
        for (Py_ssize_t i = nargs; i < npos; ++i) bound[i] = Ref::borrow(PyTuple_GetItem(f->defaults, i - (npos - ndef)));
        return;
    }
    if (f->varargs) {
        if (nargs > npos) {
            Ref rest = Ref::steal(PyTuple_New(nargs - npos));
            for (Py_ssize_t i = npos; i < nargs; ++i) {
                Py_INCREF(argv[i]);
                PyTuple_SetItem(rest.get(), i - npos, argv[i]);
            }
            bound[npos + nkwo] = rest;
        } else {
            bound[npos + nkwo] = tuple({});
        }
    }

    Ref extra;
    if (f->varkw) extra = dict();
    if (has_keywords) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        // As a call of a Python function: the keywords are checked as a whole before any is bound.
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!PyUnicode_Check(key)) raise(PyExc_TypeError, "keywords must be strings");
        }
        pos = 0;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            Py_ssize_t slot = -1;
            for (Py_ssize_t i = 0; i < npos + nkwo && slot < 0; ++i) {
                if (PyTuple_GetItem(f->varnames, i) == key) slot = i;  // the same interned name
            }
            for (Py_ssize_t i = 0; i < npos + nkwo && slot < 0; ++i) {
                int r = PyObject_RichCompareBool(PyTuple_GetItem(f->varnames, i), key, Py_EQ);
                if (r < 0) throw_pending();
                if (r) slot = i;
            }
            if (slot < 0) {
                if (!f->varkw)
                    type_error(f, "got an unexpected keyword argument '" + Ref::borrow(key).str() + "'");
                extra.set_item(Ref::borrow(key), Ref::borrow(value));
                continue;
            }
            if (bound[slot])
                type_error(f, "got multiple values for argument '" + Ref::borrow(key).str() + "'");
            bound[slot] = Ref::borrow(value);
        }
    }
    if (f->varkw) bound[npos + nkwo + f->varargs] = extra;

    if (nargs > npos && !f->varargs) {
        Py_ssize_t kwonly_given = 0;
        for (Py_ssize_t i = npos; i < npos + nkwo; ++i) kwonly_given += bound[i] ? 1 : 0;
        const std::string sig = ndef ? "from " + std::to_string(npos - ndef) + " to " + std::to_string(npos)
                                     : std::to_string(npos);
        const bool plural = ndef ? true : npos != 1;
        std::string kwonly_sig;
        if (kwonly_given)
            kwonly_sig = std::string(" positional argument") + (nargs != 1 ? "s" : "") + " (and " +
                         std::to_string(kwonly_given) + " keyword-only argument" + (kwonly_given != 1 ? "s" : "") + ")";
        type_error(f, "takes " + sig + " positional argument" + (plural ? "s" : "") + " but " +
                          std::to_string(nargs) + kwonly_sig + (nargs == 1 && !kwonly_given ? " was" : " were") +
                          " given");
    }

    // Defaults of positional parameters align with the last ones.
    std::vector<std::string> missing;
    for (Py_ssize_t i = 0; i < npos; ++i) {
        if (bound[i]) continue;
        Py_ssize_t d = i - (npos - ndef);
        if (d >= 0)
            bound[i] = Ref::borrow(PyTuple_GetItem(f->defaults, d));
        else
            missing.push_back(Ref::borrow(PyTuple_GetItem(f->varnames, i)).as_text());
    }
    if (!missing.empty())
        type_error(f, "missing " + plural(static_cast<Py_ssize_t>(missing.size()), "required positional argument") +
                          ": " + quoted_list(missing));
    for (Py_ssize_t i = npos; i < npos + nkwo; ++i) {
        if (bound[i]) continue;
        PyObject* name = PyTuple_GetItem(f->varnames, i);
        PyObject* d = kwdefault(f, name);
        if (d)
            bound[i] = Ref::borrow(d);
        else
            missing.push_back(Ref::borrow(name).as_text());
    }
    if (!missing.empty())
        type_error(f, "missing " + plural(static_cast<Py_ssize_t>(missing.size()), "required keyword-only argument") +
                          ": " + quoted_list(missing));
}

size_t bound_count(FunctionObject* f) {
    return static_cast<size_t>(f->argcount + f->kwonlycount + f->varargs + f->varkw);
}

PyObject* fn_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_function(self);
        const Py_ssize_t nargs = PyTuple_Size(args);
        constexpr Py_ssize_t kOnStack = 8;
        PyObject* on_stack[kOnStack];
        std::vector<PyObject*> on_heap;
        PyObject** argv = on_stack;
        if (nargs > kOnStack) {
            on_heap.resize(static_cast<size_t>(nargs));
            argv = on_heap.data();
        }
        for (Py_ssize_t i = 0; i < nargs; ++i) argv[i] = PyTuple_GetItem(args, i);  // the tuple keeps them
        return run_body(f, argv, nargs, kwargs).release();
    });
}

PyObject* fn_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (!obj || obj == Py_None) {
        Py_INCREF(self);
        return self;
    }
    return PyObject_CallFunctionObjArgs(method_type, self, obj, nullptr);
}

int fn_traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* f = as_function(self);
    Py_VISIT(Py_TYPE(self));  // a heap type is owned by its instances
    Py_VISIT(f->globals);
    Py_VISIT(f->proto);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    Py_VISIT(with_attributes(self)->dict);
    return 0;
}

int fn_clear(PyObject* self) {
    FunctionObject* f = as_function(self);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->proto);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    Py_CLEAR(with_attributes(self)->dict);
    return 0;
}

void fn_dealloc(PyObject* self) {
    FunctionObject* f = as_function(self);
    PyObject_GC_UnTrack(self);
    if (with_attributes(self)->weakrefs) PyObject_ClearWeakRefs(self);
    fn_clear(self);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    Py_CLEAR(f->owner);
    Py_CLEAR(f->varnames);
    delete f->body;
    f->body = nullptr;
    PyTypeObject* tp = Py_TYPE(self);
    auto tp_free = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
    tp_free(self);
    Py_DECREF(tp);
}

PyObject* fn_repr(PyObject* self) {
    FunctionObject* f = as_function(self);
    if (!qualname_of(f)) return nullptr;
    return PyUnicode_FromFormat("<function %U>", f->qualname);
}

PyObject* get_name(PyObject* self, void*) { Py_INCREF(as_function(self)->name); return as_function(self)->name; }
PyObject* get_qualname(PyObject* self, void*) {
    PyObject* q = qualname_of(as_function(self));
    Py_XINCREF(q);
    return q;
}
PyObject* get_defaults(PyObject* self, void*) {
    PyObject* d = as_function(self)->defaults;
    if (!d) Py_RETURN_NONE;
    Py_INCREF(d);
    return d;
}
PyObject* get_kwdefaults(PyObject* self, void*) {
    PyObject* d = as_function(self)->kwdefaults;
    if (!d) Py_RETURN_NONE;
    Py_INCREF(d);
    return d;
}

// The parameter list without its defaults, as Python source: "self, n, *args, k, **kw".
std::string bare_parameter_list(FunctionObject* f) {
    std::string out;
    const Py_ssize_t npos = f->argcount, nkwo = f->kwonlycount;
    auto name_at = [&](Py_ssize_t i) { return Ref::borrow(PyTuple_GetItem(f->varnames, i)).as_text(); };
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    for (Py_ssize_t i = 0; i < npos; ++i) add(name_at(i));
    if (f->varargs)
        add("*" + name_at(npos + nkwo));
    else if (nkwo)
        add("*");
    for (Py_ssize_t i = npos; i < npos + nkwo; ++i) add(name_at(i));
    if (f->varkw) add("**" + name_at(npos + nkwo + f->varargs));
    return out;
}

// The prototype: Python's when it parsed the list, else one made from the layout when first
// asked (for __code__), without defaults.
Ref prototype(FunctionObject* f) {
    if (!f->proto) f->proto = builtin("eval")(str("lambda " + bare_parameter_list(f) + ": None"), Ref::borrow(f->globals)).release();
    return Ref::borrow(f->proto);
}

PyObject* get_code(PyObject* self, void*) {
    return guard([&]() -> PyObject* { return prototype(as_function(self)).attr("__code__").release(); });
}

PyObject* get_module(PyObject* self, void*) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_function(self);
        PyObject* g = f->globals;
        PyObject* m = g && PyDict_Check(g) ? PyDict_GetItemWithError(g, detail::name("__name__").get()) : nullptr;
        if (!m && PyErr_Occurred()) throw_pending();
        return m ? Py_NewRef(m) : Py_NewRef(Py_None);
    });
}
PyObject* get_globals(PyObject* self, void*) {
    FunctionObject* f = as_function(self);
    if (!f->globals) Py_RETURN_NONE;
    Py_INCREF(f->globals);
    return f->globals;
}
PyObject* get_doc(PyObject*, void*) { Py_RETURN_NONE; }
PyObject* get_signature(PyObject* self, void*) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_function(self);
        Ref inspect = import("inspect");
        if (f->python_layout) return inspect.attr("signature")(Ref::borrow(f->proto)).release();
        Ref parameter = inspect.attr("Parameter");
        const Py_ssize_t npos = f->argcount, nkwo = f->kwonlycount;
        const Py_ssize_t ndef = f->defaults ? PyTuple_Size(f->defaults) : 0;
        std::vector<Ref> params;
        auto name_at = [&](Py_ssize_t i) { return Ref::borrow(PyTuple_GetItem(f->varnames, i)); };
        for (Py_ssize_t i = 0; i < npos; ++i) {
            Ref kind = parameter.attr("POSITIONAL_OR_KEYWORD");
            const Py_ssize_t d = i - (npos - ndef);
            if (d >= 0)
                params.push_back(parameter(name_at(i), kind, kw("default", Ref::borrow(PyTuple_GetItem(f->defaults, d)))));
            else
                params.push_back(parameter(name_at(i), kind));
        }
        if (f->varargs) params.push_back(parameter(name_at(npos + nkwo), parameter.attr("VAR_POSITIONAL")));
        for (Py_ssize_t i = npos; i < npos + nkwo; ++i) {
            Ref kind = parameter.attr("KEYWORD_ONLY");
            PyObject* d = kwdefault(f, PyTuple_GetItem(f->varnames, i));
            if (d)
                params.push_back(parameter(name_at(i), kind, kw("default", Ref::borrow(d))));
            else
                params.push_back(parameter(name_at(i), kind));
        }
        if (f->varkw) params.push_back(parameter(name_at(npos + nkwo + f->varargs), parameter.attr("VAR_KEYWORD")));
        return inspect.attr("Signature")(list(params)).release();
    });
}

// A function pickles by reference, as Python's do: its qualified name, found again in its
// module (__module__) when loaded. The copy module takes the same answer to copy it as itself.
PyObject* fn_reduce(PyObject* self, PyObject*) {
    PyObject* q = qualname_of(as_function(self));
    Py_XINCREF(q);
    return q;
}

PyMethodDef fn_methods[] = {
    {"__reduce__", fn_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Where the attribute dict and the weak references lie, for the generic attribute lookup and
// weakref.
PyMemberDef fn_members[] = {
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionWithAttributes, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionWithAttributes, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyGetSetDef fn_getset[] = {
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {"__name__", get_name, nullptr, nullptr, nullptr},
    {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
    {"__module__", get_module, nullptr, nullptr, nullptr},
    {"__doc__", get_doc, nullptr, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__defaults__", get_defaults, nullptr, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, nullptr, nullptr, nullptr},
    {"__code__", get_code, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot fn_slots[] = {
    {Py_tp_call, reinterpret_cast<void*>(fn_call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(fn_descr_get)},
    {Py_tp_dealloc, reinterpret_cast<void*>(fn_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(fn_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(fn_clear)},
    {Py_tp_repr, reinterpret_cast<void*>(fn_repr)},
    {Py_tp_getset, fn_getset},
    {Py_tp_methods, fn_methods},
    {Py_tp_members, fn_members},
    {0, nullptr},
};

PyType_Spec fn_spec = {
    "pyglue.function",
    static_cast<int>(sizeof(FunctionWithAttributes)),
    0,
    // A method descriptor: obj.m(...) calls it with obj first, without making a bound method.
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_METHOD_DESCRIPTOR,
    fn_slots,
};

void ensure_types() {
    if (!function_type) {
        function_type = reinterpret_cast<PyTypeObject*>(Ref::steal(PyType_FromSpec(&fn_spec)).release());
    }
    if (!method_type) method_type = import("types").attr("MethodType").release();
}

}  // namespace

// Runs the body on arguments given as an array (borrowed), the way a call from Python does.
Ref detail::run_body(FunctionObject* f, PyObject* const* argv, Py_ssize_t nargs, PyObject* kwargs) {
    Call c(bound_count(f), Ref::borrow(f->globals), Ref::borrow(f->varnames));
    bind_arguments(f, argv, nargs, kwargs, c.data());
    // An error leaving the body carries the function's traceback entry, as a Python function's
    // frame adds its own (an error of the binding above has none, as in Python).
    return detail::with_traceback_entry(f->globals, [f] { return qualname_of(f); }, [&] {
        Ref r = f->plain ? f->plain(c) : (*f->body)(c);
        return r ? r : None();
    });
}

namespace {

allocfunc function_alloc = nullptr;

// A new function object named `name` (a str); `owner`, the class's qualified name, or null for
// a function of its own (then the qualified name is the name). The body is a plain function,
// or else taken from `body`.
FunctionObject* new_function(const Ref& globals, const Ref& name, const Ref& owner, PlainBody plain, Body* body,
                             Ref& obj) {
    if (!function_alloc) function_alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(function_type, Py_tp_alloc));
    PyObject* o = function_alloc(function_type, 0);
    if (!o) throw_pending();
    obj = Ref::steal_or_null(o);
    FunctionObject* f = as_function(o);
    f->plain = plain;
    if (!plain) f->body = new Body(std::move(*body));
    f->name = name.new_ref();
    if (owner)
        f->owner = owner.new_ref();
    else
        f->qualname = name.new_ref();
    f->globals = globals.new_ref();
    return f;
}

// The layout taken from a prototype lambda that Python made from the list.
Ref def_through_python(const Ref& globals, const Ref& name, std::string_view signature, PlainBody plain,
                       Body* body, const Ref& owner) {
    Ref proto = builtin("eval")(str("lambda " + std::string(signature) + ": None"), globals);
    Ref code = proto.attr("__code__");
    const long long flags = code.attr("co_flags").as_long();
    const long long argcount = code.attr("co_argcount").as_long();
    const long long kwonly = code.attr("co_kwonlyargcount").as_long();
    const int varargs = (flags & 0x04) ? 1 : 0;  // CO_VARARGS
    const int varkw = (flags & 0x08) ? 1 : 0;    // CO_VARKEYWORDS
    Ref allnames = code.attr("co_varnames");
    Ref varnames = Ref::steal(PyTuple_GetSlice(allnames.get(), 0, argcount + kwonly + varargs + varkw));
    Ref defaults = proto.attr("__defaults__");
    Ref kwdefaults = proto.attr("__kwdefaults__");

    Ref obj;
    FunctionObject* f = new_function(globals, name, owner, plain, body, obj);
    f->proto = proto.new_ref();
    f->python_layout = 1;
    f->varnames = varnames.release();
    f->defaults = defaults.is_none() ? nullptr : defaults.release();
    f->kwdefaults = kwdefaults.is_none() ? nullptr : kwdefaults.release();
    f->argcount = static_cast<Py_ssize_t>(argcount);
    f->kwonlycount = static_cast<Py_ssize_t>(kwonly);
    f->varargs = varargs;
    f->varkw = varkw;
    return obj;
}

}  // namespace

Ref detail::make_function(const Ref& globals, const Ref& name, std::string_view signature, PlainBody plain, Body* body,
                  const Ref& owner) {
    ensure_types();
    const ParameterLayout& l = parameter_layout(signature);
    if (!l.parsed) return def_through_python(globals, name, signature, plain, body, owner);

    // Defaults left to right, as Python evaluates them.
    Ref defaults, kwdefaults;
    make_defaults(l, globals, defaults, kwdefaults);

    Ref obj;
    FunctionObject* f = new_function(globals, name, owner, plain, body, obj);
    f->proto = nullptr;
    f->python_layout = 0;
    Py_INCREF(l.varnames);
    f->varnames = l.varnames;
    f->defaults = defaults ? defaults.release() : nullptr;
    f->kwdefaults = kwdefaults ? kwdefaults.release() : nullptr;
    f->argcount = l.argcount;
    f->kwonlycount = l.kwonly;
    f->varargs = l.varargs;
    f->varkw = l.varkw;
    return obj;
}

// A body given as a std::function: a plain function in it is kept as one.
Ref detail::make_function(const Ref& globals, const Ref& name, std::string_view signature, Body& body, const Ref& owner) {
    if (const PlainBody* plain = body.target<PlainBody>())
        return make_function(globals, name, signature, *plain, nullptr, owner);
    return make_function(globals, name, signature, nullptr, &body, owner);
}

Ref def(const Ref& globals, const std::string& name, const std::string& signature, Body body,
        const std::string& qualname) {
    const Ref n = str(name);
    if (qualname.empty()) return make_function(globals, n, signature, body, Ref());
    // A qualified name given whole: kept as given.
    Ref f = make_function(globals, n, signature, body, Ref());
    FunctionObject* fo = as_function(f.get());
    PyObject* old = fo->qualname;
    fo->qualname = str(qualname).release();
    Py_XDECREF(old);
    return f;
}

}  // namespace py
