// Module values made on first use (ModuleBuilder::lazy).
//
// The module's namespace gets one object of its own type as its `__getattr__` (Python calls it
// for a name the namespace lacks, PEP 562), and that object's `__dir__` method as the module's
// `__dir__`. The object keeps the values not made yet: a dict from name to the index of its
// maker and the Python values the maker is given. They are held there, where the cyclic
// collector sees them: a class or module they reference must not outlive its last use because
// a C++ function holds it. The first access through any road (module.X, from module import X,
// getattr, the global lookups of our own code) runs the maker, stores the value in the
// namespace (where every later access finds it, as an ordinary attribute) and forgets the
// maker and its values. A value already in the namespace is never replaced: an assignment made
// before the first use wins, and of two threads making the same value the first one stored is
// the one both get. A maker that fails leaves its value pending: the error goes to the one who
// asked, and the next access tries again.
#include "pyglue.h"

#include <vector>

namespace py {

namespace {

struct PendingValue {
    Ref name;  // the interned name it is stored under
    ModuleBuilder::Make make;  // emptied once the value is made
};

struct LazyValuesObject {
    PyObject_HEAD
    PyObject* globals;  // the module's namespace
    PyObject* pending;  // dict: name -> (index into *values, the maker's values), until made
    std::vector<PendingValue>* values;
};

PyTypeObject* lazy_type = nullptr;

LazyValuesObject* as_lazy(PyObject* o) { return reinterpret_cast<LazyValuesObject*>(o); }

PyObject* getattr_key = nullptr;  // "__getattr__", interned once

// The namespace's lazy-values object, or null when its __getattr__ is none (or not ours).
LazyValuesObject* lazy_values_of(PyObject* globals) {
    if (!lazy_type) return nullptr;
    PyObject* hook = PyDict_GetItem(globals, getattr_key);  // borrowed, no error set
    return hook && Py_TYPE(hook) == lazy_type ? as_lazy(hook) : nullptr;
}

// The value of `name`, made now if it is pending; null when the name is not pending.
Ref make_pending(LazyValuesObject* self, PyObject* name) {
    PyObject* entry = PyDict_GetItem(self->pending, name);  // borrowed, no error set
    if (!entry) return Ref();
    const size_t i = PyLong_AsSize_t(PyTuple_GetItem(entry, 0));
    // Copies: a maker may run Python code, which may add values (and move the vector) or make
    // this one meanwhile (in another thread).
    const Ref key = (*self->values)[i].name;
    const ModuleBuilder::Make make = (*self->values)[i].make;
    const std::vector<Ref> args = Ref::borrow(PyTuple_GetItem(entry, 1)).to_vector();
    const Ref globals = Ref::borrow(self->globals);
    Ref value = make(globals, args);
    // The first value stored wins (an assignment, or another thread that made it meanwhile).
    if (PyObject* stored = PyDict_GetItem(self->globals, key.get())) {
        value = Ref::borrow(stored);
    } else if (PyDict_SetItem(self->globals, key.get(), value.get()) < 0) {
        throw_pending();
    }
    if (PyDict_GetItem(self->pending, key.get())) {
        if (PyDict_DelItem(self->pending, key.get()) < 0) throw_pending();
        (*self->values)[i].make = nullptr;
    }
    return value;
}

// Python's own AttributeError for a name the module lacks, with its text on every version:
// asked of a bare module whose namespace holds only the module's __name__ and __spec__ (the
// entries the text is made from). Its name and obj are emptied again, so the access that
// failed fills them in with the module itself, as for any missing attribute.
[[noreturn]] void raise_missing_attribute(PyObject* globals, PyObject* name) {
    Ref bare = Ref::steal(PyModule_New("?"));
    PyObject* bare_dict = PyModule_GetDict(bare.get());  // borrowed
    PyDict_Clear(bare_dict);
    for (const char* entry : {"__name__", "__spec__"}) {
        PyObject* value = PyDict_GetItemString(globals, entry);  // borrowed
        if (value && PyDict_SetItemString(bare_dict, entry, value) < 0) throw_pending();
    }
    PyObject* found = PyObject_GetAttr(bare.get(), name);
    if (found) {  // cannot be: the bare module has no such entry
        Py_DECREF(found);
        raise(PyExc_AttributeError, "module has no attribute '" + Ref::borrow(name).str() + "'");
    }
    Error e;
    if (e.matches(PyExc_AttributeError)) {
        for (const char* field : {"name", "obj"}) {
            if (PyObject_SetAttrString(e.value().get(), field, nullptr) < 0) PyErr_Clear();
        }
    }
    throw e;
}

// __getattr__(name)
PyObject* lazy_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&]() -> PyObject* {
        if ((kwargs && PyDict_Size(kwargs) > 0) || PyTuple_Size(args) != 1)
            raise(PyExc_TypeError, "__getattr__() takes exactly one argument");
        PyObject* name = PyTuple_GetItem(args, 0);
        Ref value = PyUnicode_Check(name) ? make_pending(as_lazy(self), name) : Ref();
        if (!value) raise_missing_attribute(as_lazy(self)->globals, name);
        return value.release();
    });
}

// __dir__(): the namespace's names, then the pending ones.
PyObject* lazy_dir(PyObject* self, PyObject*) {
    return guard([&]() -> PyObject* {
        LazyValuesObject* o = as_lazy(self);
        Ref names = Ref::steal(PyDict_Keys(o->globals));
        for (const PendingValue& v : *o->values) {
            if (PyDict_GetItem(o->pending, v.name.get()) && !PyDict_GetItem(o->globals, v.name.get()) &&
                PyList_Append(names.get(), v.name.get()) < 0)
                throw_pending();
        }
        return names.release();
    });
}

int lazy_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(as_lazy(self)->globals);
    Py_VISIT(as_lazy(self)->pending);
    return 0;
}

int lazy_clear(PyObject* self) {
    Py_CLEAR(as_lazy(self)->globals);
    Py_CLEAR(as_lazy(self)->pending);
    return 0;
}

void lazy_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    lazy_clear(self);
    delete as_lazy(self)->values;
    as_lazy(self)->values = nullptr;
    PyTypeObject* tp = Py_TYPE(self);
    reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free))(self);
    Py_DECREF(tp);
}

PyMethodDef lazy_methods[] = {
    {"__dir__", lazy_dir, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot lazy_slots[] = {
    {Py_tp_call, reinterpret_cast<void*>(lazy_call)},
    {Py_tp_dealloc, reinterpret_cast<void*>(lazy_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(lazy_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(lazy_clear)},
    {Py_tp_methods, lazy_methods},
    {0, nullptr},
};

PyType_Spec lazy_spec = {
    "pyglue.lazy_module_values",
    static_cast<int>(sizeof(LazyValuesObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    lazy_slots,
};

// The namespace's lazy-values object, made and bound as __getattr__ and __dir__ the first time.
LazyValuesObject* ensure_lazy_values(const Ref& globals) {
    if (!getattr_key) getattr_key = Ref::steal(PyUnicode_InternFromString("__getattr__")).release();
    if (!lazy_type) lazy_type = reinterpret_cast<PyTypeObject*>(Ref::steal(PyType_FromSpec(&lazy_spec)).release());
    if (LazyValuesObject* existing = lazy_values_of(globals.get())) return existing;
    if (PyDict_GetItemString(globals.get(), "__getattr__"))
        raise(PyExc_RuntimeError, "the module has a __getattr__ of its own: no values made on first use");
    Ref pending = dict();
    PyObject* o = reinterpret_cast<allocfunc>(PyType_GetSlot(lazy_type, Py_tp_alloc))(lazy_type, 0);
    if (!o) throw_pending();
    Ref obj = Ref::steal(o);
    LazyValuesObject* lazy = as_lazy(o);
    lazy->values = new std::vector<PendingValue>();
    lazy->globals = globals.new_ref();
    lazy->pending = pending.release();
    globals.set_item(Ref::borrow(getattr_key), obj);
    globals.set_item(detail::name("__dir__"), obj.attr("__dir__"));
    return lazy;
}

}  // namespace

Ref detail::make_pending_global(PyObject* globals, PyObject* name) {
    LazyValuesObject* lazy = lazy_values_of(globals);
    return lazy ? make_pending(lazy, name) : Ref();
}

ModuleBuilder& ModuleBuilder::lazy(const std::string& name, Make make, const std::vector<Ref>& values) {
    LazyValuesObject* lazy = ensure_lazy_values(globals_);
    Ref key = Ref::steal(PyUnicode_InternFromString(name.c_str()));
    Ref entry = tuple({Ref::steal(PyLong_FromSize_t(lazy->values->size())), tuple(values)});
    lazy->values->push_back(PendingValue{key, std::move(make)});
    if (PyDict_SetItem(lazy->pending, key.get(), entry.get()) < 0) {
        lazy->values->pop_back();
        throw_pending();
    }
    return *this;
}

}  // namespace py
