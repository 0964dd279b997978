// Function objects with C++ bodies that behave like Python functions, and class creation.
//
// The parameter list of a function is given as Python source ("self, n, pow=0"). It is turned
// into a prototype `lambda <params>: None` evaluated in the defining module's globals, so Python
// itself parses the parameters and evaluates the defaults once (a default list is shared by all
// calls, as in a def statement). The prototype's code object gives the parameter layout; its
// signature, defaults and code are exposed on the function for introspection.
#include "pyglue.h"

#include <cstring>

namespace py {

namespace {

struct FunctionObject {
    PyObject_HEAD
    Body* body;
    PyObject* name;
    PyObject* qualname;
    PyObject* globals;
    PyObject* proto;      // the prototype lambda
    PyObject* varnames;   // tuple: positional, keyword-only, [*args], [**kwargs]
    PyObject* defaults;   // tuple or None
    PyObject* kwdefaults; // dict or None
    Py_ssize_t argcount;
    Py_ssize_t kwonlycount;
    int varargs;
    int varkw;
};

PyTypeObject* function_type = nullptr;
PyObject* method_type = nullptr;  // types.MethodType

FunctionObject* as_fn(PyObject* o) { return reinterpret_cast<FunctionObject*>(o); }

std::string fn_name(FunctionObject* f) { return Ref::borrow(f->name).as_text(); }

[[noreturn]] void type_error(FunctionObject* f, const std::string& what) {
    raise(PyExc_TypeError, fn_name(f) + "() " + what);
}

std::string plural(Py_ssize_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Binds call arguments to the parameter layout of the function, the way Python does.
std::vector<Ref> bind_arguments(FunctionObject* f, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t npos = f->argcount;
    const Py_ssize_t nkwo = f->kwonlycount;
    const Py_ssize_t nargs = PyTuple_Size(args);
    std::vector<Ref> bound(static_cast<size_t>(npos + nkwo + f->varargs + f->varkw));

    for (Py_ssize_t i = 0; i < nargs && i < npos; ++i) bound[i] = Ref::borrow(PyTuple_GetItem(args, i));
    if (nargs > npos) {
        if (!f->varargs)
            type_error(f, "takes " + plural(npos, "positional argument") + " but " + std::to_string(nargs) +
                              (nargs == 1 ? " was" : " were") + " given");
        bound[npos + nkwo] = Ref::steal(PyTuple_GetSlice(args, npos, nargs));
    } else if (f->varargs) {
        bound[npos + nkwo] = tuple({});
    }

    Ref extra;
    if (f->varkw) extra = dict();
    if (kwargs && PyDict_Size(kwargs) > 0) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            Py_ssize_t slot = -1;
            for (Py_ssize_t i = 0; i < npos + nkwo; ++i) {
                int r = PyObject_RichCompareBool(PyTuple_GetItem(f->varnames, i), key, Py_EQ);
                if (r < 0) throw_pending();
                if (r) {
                    slot = i;
                    break;
                }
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

    // Defaults of positional parameters align with the last ones.
    Py_ssize_t ndef = (f->defaults && f->defaults != Py_None) ? PyTuple_Size(f->defaults) : 0;
    std::vector<std::string> missing;
    for (Py_ssize_t i = 0; i < npos; ++i) {
        if (bound[i]) continue;
        Py_ssize_t d = i - (npos - ndef);
        if (d >= 0)
            bound[i] = Ref::borrow(PyTuple_GetItem(f->defaults, d));
        else
            missing.push_back(Ref::borrow(PyTuple_GetItem(f->varnames, i)).as_text());
    }
    if (!missing.empty()) {
        std::string names;
        for (size_t i = 0; i < missing.size(); ++i) {
            if (i) names += (i + 1 == missing.size()) ? " and " : ", ";
            names += "'" + missing[i] + "'";
        }
        type_error(f, "missing " + plural(static_cast<Py_ssize_t>(missing.size()), "required positional argument") +
                          ": " + names);
    }
    for (Py_ssize_t i = npos; i < npos + nkwo; ++i) {
        if (bound[i]) continue;
        PyObject* name = PyTuple_GetItem(f->varnames, i);
        PyObject* d = (f->kwdefaults && f->kwdefaults != Py_None) ? PyDict_GetItem(f->kwdefaults, name) : nullptr;
        if (!d) type_error(f, "missing 1 required keyword-only argument: '" + Ref::borrow(name).str() + "'");
        bound[i] = Ref::borrow(d);
    }
    return bound;
}

PyObject* fn_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_fn(self);
        Call c(bind_arguments(f, args, kwargs), Ref::borrow(f->globals), Ref::borrow(f->varnames));
        Ref r = (*f->body)(c);
        return r ? r.release() : None().release();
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
    FunctionObject* f = as_fn(self);
    Py_VISIT(Py_TYPE(self));  // a heap type is owned by its instances
    Py_VISIT(f->globals);
    Py_VISIT(f->proto);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    return 0;
}

int fn_clear(PyObject* self) {
    FunctionObject* f = as_fn(self);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->proto);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    return 0;
}

void fn_dealloc(PyObject* self) {
    FunctionObject* f = as_fn(self);
    PyObject_GC_UnTrack(self);
    fn_clear(self);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    Py_CLEAR(f->varnames);
    delete f->body;
    f->body = nullptr;
    PyTypeObject* tp = Py_TYPE(self);
    auto tp_free = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
    tp_free(self);
    Py_DECREF(tp);
}

PyObject* fn_repr(PyObject* self) {
    FunctionObject* f = as_fn(self);
    return PyUnicode_FromFormat("<function %U>", f->qualname);
}

PyObject* get_name(PyObject* self, void*) { Py_INCREF(as_fn(self)->name); return as_fn(self)->name; }
PyObject* get_qualname(PyObject* self, void*) { Py_INCREF(as_fn(self)->qualname); return as_fn(self)->qualname; }
PyObject* get_proto_attr(PyObject* self, void* which) {
    FunctionObject* f = as_fn(self);
    if (!f->proto) Py_RETURN_NONE;
    return PyObject_GetAttrString(f->proto, static_cast<const char*>(which));
}
PyObject* get_module(PyObject* self, void*) {
    FunctionObject* f = as_fn(self);
    PyObject* m = f->globals ? PyDict_GetItemString(f->globals, "__name__") : nullptr;
    if (!m) Py_RETURN_NONE;
    Py_INCREF(m);
    return m;
}
PyObject* get_globals(PyObject* self, void*) {
    FunctionObject* f = as_fn(self);
    if (!f->globals) Py_RETURN_NONE;
    Py_INCREF(f->globals);
    return f->globals;
}
PyObject* get_doc(PyObject*, void*) { Py_RETURN_NONE; }
PyObject* get_signature(PyObject* self, void*) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_fn(self);
        Ref sig = import("inspect").attr("signature")(Ref::borrow(f->proto));
        return sig.release();
    });
}

PyGetSetDef fn_getset[] = {
    {"__name__", get_name, nullptr, nullptr, nullptr},
    {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
    {"__module__", get_module, nullptr, nullptr, nullptr},
    {"__doc__", get_doc, nullptr, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__defaults__", get_proto_attr, nullptr, nullptr, const_cast<char*>("__defaults__")},
    {"__kwdefaults__", get_proto_attr, nullptr, nullptr, const_cast<char*>("__kwdefaults__")},
    {"__code__", get_proto_attr, nullptr, nullptr, const_cast<char*>("__code__")},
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
    {0, nullptr},
};

PyType_Spec fn_spec = {
    "pyglue.function",
    static_cast<int>(sizeof(FunctionObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    fn_slots,
};

void ensure_types() {
    if (!function_type) {
        function_type = reinterpret_cast<PyTypeObject*>(Ref::steal(PyType_FromSpec(&fn_spec)).release());
    }
    if (!method_type) method_type = import("types").attr("MethodType").release();
}

}  // namespace

Ref def(const Ref& globals, const std::string& name, const std::string& signature, Body body,
        const std::string& qualname) {
    ensure_types();
    // Let Python parse the parameter list and evaluate the defaults in the module's globals.
    Ref proto = builtin("eval")(str("lambda " + signature + ": None"), globals);
    Ref code = proto.attr("__code__");
    const long long flags = code.attr("co_flags").as_long();
    const long long argcount = code.attr("co_argcount").as_long();
    const long long kwonly = code.attr("co_kwonlyargcount").as_long();
    const int varargs = (flags & 0x04) ? 1 : 0;  // CO_VARARGS
    const int varkw = (flags & 0x08) ? 1 : 0;    // CO_VARKEYWORDS
    Ref allnames = code.attr("co_varnames");
    Ref varnames = Ref::steal(PyTuple_GetSlice(allnames.get(), 0, argcount + kwonly + varargs + varkw));

    auto tp_alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(function_type, Py_tp_alloc));
    PyObject* o = tp_alloc(function_type, 0);
    if (!o) throw_pending();
    Ref obj = Ref::steal_or_null(o);
    FunctionObject* f = as_fn(o);
    f->body = new Body(std::move(body));
    f->name = str(name).release();
    f->qualname = str(qualname.empty() ? name : qualname).release();
    f->globals = globals.new_ref();
    f->proto = proto.new_ref();
    f->varnames = varnames.release();
    f->defaults = proto.attr("__defaults__").release();
    f->kwdefaults = proto.attr("__kwdefaults__").release();
    f->argcount = static_cast<Py_ssize_t>(argcount);
    f->kwonlycount = static_cast<Py_ssize_t>(kwonly);
    f->varargs = varargs;
    f->varkw = varkw;
    return obj;
}

std::string mangle(const std::string& class_name, const std::string& name) {
    if (name.size() < 3 || name.compare(0, 2, "__") != 0) return name;
    if (name.size() >= 4 && name.compare(name.size() - 2, 2, "__") == 0) return name;  // dunder
    if (name.find('.') != std::string::npos) return name;
    size_t i = class_name.find_first_not_of('_');
    if (i == std::string::npos) return name;  // class name of underscores only
    return "_" + class_name.substr(i) + name;
}

ModuleBuilder::ModuleBuilder(const Ref& module_or_globals)
    : globals_(module_or_globals.is_dict() ? module_or_globals : module_or_globals.attr("__dict__")) {}

ModuleBuilder& ModuleBuilder::def(const std::string& name, const std::string& signature, Body body) {
    globals_.set_item(name.c_str(), py::def(globals_, name, signature, std::move(body)));
    return *this;
}

ModuleBuilder& ModuleBuilder::attr(const std::string& name, const Ref& value) {
    globals_.set_item(name.c_str(), value);
    return *this;
}

ClassBuilder::ClassBuilder(Ref globals, std::string name, std::vector<Ref> bases)
    : globals_(std::move(globals)), name_(std::move(name)), bases_(std::move(bases)) {}

ClassBuilder& ClassBuilder::def(const std::string& name, const std::string& signature, Body body) {
    std::string stored = mangle(name_, name);
    ns_.emplace_back(stored, py::def(globals_, name, signature, std::move(body), name_ + "." + name));
    return *this;
}

ClassBuilder& ClassBuilder::staticmethod(const std::string& name, const std::string& signature, Body body) {
    Ref f = py::def(globals_, name, signature, std::move(body), name_ + "." + name);
    ns_.emplace_back(mangle(name_, name), builtin("staticmethod")(f));
    return *this;
}

ClassBuilder& ClassBuilder::attr(const std::string& name, const Ref& value) {
    ns_.emplace_back(mangle(name_, name), value);
    return *this;
}

Ref ClassBuilder::build() {
    Ref ns = dict();
    PyObject* modname = PyDict_GetItemString(globals_.get(), "__name__");
    if (modname) ns.set_item("__module__", Ref::borrow(modname));
    ns.set_item("__qualname__", str(name_));
    for (const auto& kv : ns_) ns.set_item(kv.first.c_str(), kv.second);
    Ref bases = tuple(bases_);
    Ref meta = bases_.empty() ? builtin("type") : Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(bases_[0].get())));
    return meta(str(name_), bases, ns);
}

}  // namespace py
