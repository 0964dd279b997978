// Method dispatch: a C++ method calling self.<name>(...) where that is a C++ method of the same
// object runs the body straight away, without the bound method and argument tuple that the call
// through Python makes, whenever that is what the call through Python would run.
//
// The rule that makes it safe: Python's self.<name> finds, along type(self).__mro__, the first
// class whose own namespace has the name; if that is a data descriptor it wins, else an entry
// of the instance's dict wins, else the class attribute's __get__ gives what is called. The body
// is run directly only when that is read without running any code of the program and gives our
// function itself: the generic attribute lookup (no __getattribute__ or __getattr__ of a class,
// no metaclass but `type`), the attribute as stored in the first class that has it being a
// function of ours (not a descriptor or wrapper handing one out, not a property, not a
// staticmethod), and no instance attribute of that name. Anything else - a replacement on the
// class after it was made, a subclass's override, an instance attribute, __class__ reassigned
// (type(self) is read at every call) - takes Python's own way. Nothing is kept between calls.
#include "internal.h"

namespace py {

using detail::FunctionObject;
using detail::as_function;
using detail::function_type;
using detail::run_body;

namespace {

PyObject* mro_name = nullptr;   // "__mro__", interned once
PyObject* dict_name = nullptr;  // "__dict__", interned once

// Whether PyObject_GenericGetDict on a class gives the class's own namespace (the dict its
// mappingproxy __dict__ shows), as CPython's type objects keep it: checked once on a class made
// for the purpose. Where it does not, no method is called directly.
bool class_dicts_readable() {
    static int readable = -1;
    if (readable >= 0) return readable == 1;
    readable = 0;
    Ref probe_key = Ref::steal(PyUnicode_InternFromString("pyglue_probe"));
    Ref ns = dict();
    Ref marker = Ref::steal(PyList_New(0));
    ns.set_item(probe_key, marker);
    Ref cls = builtin("type")(str("pyglue_probe"), tuple({}), ns);
    PyObject* d = PyObject_GenericGetDict(cls.get(), nullptr);
    if (!d) {
        PyErr_Clear();
        return false;
    }
    Ref own = Ref::steal(d);
    if (!PyDict_Check(d) || PyDict_GetItemWithError(d, probe_key.get()) != marker.get()) {
        PyErr_Clear();  // none can be set: every key of the probe class is an exact str
        return false;
    }
    // Its changes are the class's: an attribute set on the class shows in it.
    Ref later = Ref::steal(PyList_New(0));
    cls.set_attr("pyglue_probe_later", later);
    readable = PyDict_GetItemString(d, "pyglue_probe_later") == later.get() ? 1 : 0;
    return readable == 1;
}

// Whether the class `k` has `name` in its own namespace: 1 (with its entry in `entry`), 0, or -1
// when that cannot be told without running code.
int own_entry(PyObject* k, PyObject* name, Ref& entry) {
    if (!PyType_Check(k)) return -1;
    if (PyType_GetFlags(reinterpret_cast<PyTypeObject*>(k)) & Py_TPFLAGS_HEAPTYPE) {
        // A class made by a class statement or type(): its own namespace, read as it is.
        Ref d = Ref::steal_or_null(PyObject_GenericGetDict(k, nullptr));
        if (!d || !PyDict_Check(d.get())) {
            PyErr_Clear();
            return -1;
        }
        if (PyObject* v = PyDict_GetItemWithError(d.get(), name)) {
            entry = Ref::borrow(v);
            return 1;
        }
        if (PyErr_Occurred()) {
            PyErr_Clear();
            return -1;
        }
        return 0;
    }
    // A built-in class (object, dict...) holds no function of ours: whether it has the name at
    // all is what counts (its mappingproxy answers without running code).
    if (!dict_name && !(dict_name = PyUnicode_InternFromString("__dict__"))) throw_pending();
    Ref proxy = Ref::steal_or_null(PyObject_GetAttr(k, dict_name));
    const int has = proxy ? PySequence_Contains(proxy.get(), name) : -1;
    if (has < 0) {
        PyErr_Clear();
        return -1;
    }
    if (has) entry = Ref::steal(PyObject_GetItem(proxy.get(), name));
    return has;
}

// The attribute `name` as the first class along the method resolution order of `tp` that has
// it holds it, without running its __get__ (what Python's lookup starts from): a new reference,
// null when no class has it. `known` is false when that could not be told without running code
// (then the caller takes Python's way).
Ref class_attribute_as_stored(PyTypeObject* tp, PyObject* name, bool& known) {
    known = false;
    Ref entry;
    // The class itself comes first along its method resolution order, and holds most methods:
    // the order itself is asked for only when the class has no such name of its own.
    const int own = own_entry(reinterpret_cast<PyObject*>(tp), name, entry);
    if (own != 0) {
        known = own == 1;
        return entry;
    }
    if (!mro_name && !(mro_name = PyUnicode_InternFromString("__mro__"))) throw_pending();
    Ref mro = Ref::steal_or_null(PyObject_GetAttr(reinterpret_cast<PyObject*>(tp), mro_name));
    if (!mro || !PyTuple_Check(mro.get()) || PyTuple_Size(mro.get()) < 1 ||
        PyTuple_GetItem(mro.get(), 0) != reinterpret_cast<PyObject*>(tp)) {
        PyErr_Clear();
        return Ref();
    }
    const Py_ssize_t n = PyTuple_Size(mro.get());
    for (Py_ssize_t i = 1; i < n; ++i) {
        const int has = own_entry(PyTuple_GetItem(mro.get(), i), name, entry);  // the tuple holds the class
        if (has < 0) return Ref();
        if (has) {
            known = true;
            return entry;
        }
    }
    known = true;
    return Ref();
}

}  // namespace

bool detail::call_cxx_method(PyObject* self, PyObject* name, const Ref* args, size_t n, Ref& result) {
    constexpr size_t kMaxArguments = 6;
    if (n > kMaxArguments || !function_type) return false;
    // Only where Python's attribute lookup is the generic one, on a class whose metaclass is
    // `type`: then nothing but the classes' own namespaces and the instance's dict decide, and
    // looking at them runs no code of the program.
    PyTypeObject* tp = Py_TYPE(self);
    if (PyType_GetSlot(tp, Py_tp_getattro) != reinterpret_cast<void*>(PyObject_GenericGetAttr) ||
        Py_TYPE(reinterpret_cast<PyObject*>(tp)) != &PyType_Type || !class_dicts_readable())
        return false;
    // The attribute as stored, as the generic lookup finds it first: only a function of ours
    // there (not a descriptor or wrapper handing one out) is the method that a call through
    // Python would run.
    bool known = false;
    Ref found = class_attribute_as_stored(tp, name, known);
    if (!known || !found || Py_TYPE(found.get()) != function_type) return false;
    // An instance attribute of that name comes before a method (ours is no data descriptor).
    PyObject* instance_dict = PyObject_GenericGetDict(self, nullptr);
    if (!instance_dict) {
        PyErr_Clear();
        return false;
    }
    // A key's __eq__ may run (a str subclass stored there) and raise: Python's lookup raises
    // that error, and so does this one.
    const bool shadowed = PyDict_GetItemWithError(instance_dict, name) != nullptr;
    Py_DECREF(instance_dict);
    if (shadowed) return false;
    if (PyErr_Occurred()) throw_pending();

    FunctionObject* f = as_function(found.get());
    PyObject* argv[1 + kMaxArguments];
    argv[0] = self;
    for (size_t i = 0; i < n; ++i) argv[i + 1] = args[i].get();
    // As a call through Python: counted against the recursion limit, and C++ errors turned
    // into the Python error they stand for.
    if (Py_EnterRecursiveCall(" while calling a Python object")) throw_pending();
    PyObject* r = guard([&]() -> PyObject* { return run_body(f, argv, static_cast<Py_ssize_t>(n + 1), nullptr).release(); });
    Py_LeaveRecursiveCall();
    result = Ref::steal(r);
    return true;
}

}  // namespace py
