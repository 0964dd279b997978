// Entries of our code in tracebacks: an error that leaves one of our functions, or a class
// statement made by ClassBuilder, carries a traceback entry naming it, as the frame of a Python
// function or class body adds its own when an error passes out of it. A crash log then says
// which of our functions the error went through, not only the caller's line and the error:
//     File "<native Plugins.SystemPlugins.FileManagerZEL.main>", line 1, in ZELmain.keyRight
//
// The rule that makes it safe: the stable ABI can make neither a frame nor a traceback entry, so
// the entry is that of a frame Python makes itself. A one-line code object, "raise error",
// named as the function (its qualified name) and its module, is run by exec() on the error:
// Python adds that frame's entry in front of the error's own entries, as for any error passing
// out of a frame, and nothing else (exec() is no frame). The raise statement makes the exception
// being handled the error's __context__: the context the error had is put back. So the exception
// object, its __context__, __cause__, __suppress_context__ and sys.exc_info stay as they were. Where Python cannot run the frame
// (the recursion limit reached, no memory) the error goes on without the entry, never replaced
// by that failure. A call that succeeds does no work here: the code object is made the first
// time an error leaves code of that name, and kept. Only C API functions that the modules use
// anyway are called, so that loading a module binds no more of them.
#include "internal.h"

#include <utility>

namespace py {

namespace {

PyObject* prototype = nullptr;    // the code of "raise error", compiled once
PyObject* entry_codes = nullptr;  // dict: (name, module name or None) -> code object
PyObject* exec_builtin = nullptr;
PyObject* name_key = nullptr;     // "__name__"
PyObject* error_key = nullptr;    // "error"
PyObject* context_key = nullptr;  // "__context__"
PyObject* replace_key = nullptr;  // "replace"

bool interned_once(PyObject*& slot, const char* text) {
    if (!slot) slot = PyUnicode_InternFromString(text);
    return slot != nullptr;
}

// builtins.<name>, a new reference; null with an error set when there is none, or when it has
// been replaced by something other than a built-in function (a wrapper in Python would add a
// frame of its own).
PyObject* builtin_named(const char* name) {
    PyObject* builtins = PyEval_GetBuiltins();
    PyObject* found = builtins ? PyDict_GetItemString(builtins, name) : nullptr;
    if (!found || !PyCFunction_Check(found)) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "no built-in function to make a traceback entry");
        return nullptr;
    }
    Py_INCREF(found);
    return found;
}

// The code object of the entry for `name` in the module named `module_name` (a str, or null
// when the globals have none): the prototype renamed, made once per pair. Null with an error
// set when it cannot be made.
Ref entry_code(PyObject* name, PyObject* module_name) {
    if (!entry_codes && !(entry_codes = PyDict_New())) return Ref();
    Ref key = Ref::steal_or_null(PyTuple_New(2));
    if (!key) return Ref();
    PyObject* module_or_none = module_name ? module_name : Py_None;
    Py_INCREF(name);
    Py_INCREF(module_or_none);
    PyTuple_SetItem(key.get(), 0, name);
    PyTuple_SetItem(key.get(), 1, module_or_none);
    if (PyObject* code = PyDict_GetItemWithError(entry_codes, key.get())) return Ref::borrow_or_null(code);
    if (PyErr_Occurred()) return Ref();

    if (!prototype) {
        Ref compile = Ref::steal_or_null(builtin_named("compile"));
        if (!compile) return Ref();
        Ref source = Ref::steal_or_null(PyUnicode_FromString("raise error"));
        Ref file = Ref::steal_or_null(PyUnicode_FromString("<native>"));
        Ref mode = Ref::steal_or_null(PyUnicode_FromString("exec"));
        if (!source || !file || !mode) return Ref();
        prototype = PyObject_CallFunctionObjArgs(compile.get(), source.get(), file.get(), mode.get(), nullptr);
        if (!prototype) return Ref();
    }
    // The file name says which module, in angle brackets as Python writes a file that has no
    // source (linecache and the traceback printer then look for no file).
    Ref file = Ref::steal_or_null(module_name ? PyUnicode_FromFormat("<native %U>", module_name)
                                              : PyUnicode_FromString("<native>"));
    Ref replace = Ref::steal_or_null(PyObject_GetAttr(prototype, replace_key));
    Ref no_args = Ref::steal_or_null(PyTuple_New(0));
    Ref fields = Ref::steal_or_null(PyDict_New());
    if (!file || !replace || !no_args || !fields) return Ref();
    // Named by the qualified name in both fields: the printed entry ("in ZELmain.keyRight") then
    // says which class, where every function of the module shares one file name and no line.
    const std::pair<const char*, PyObject*> named[] = {{"co_name", name}, {"co_qualname", name}, {"co_filename", file.get()}};
    for (const auto& [field, field_value] : named) {
        Ref key = Ref::steal_or_null(PyUnicode_FromString(field));
        if (!key || PyDict_SetItem(fields.get(), key.get(), field_value) < 0) return Ref();
    }
    Ref code = Ref::steal_or_null(PyObject_Call(replace.get(), no_args.get(), fields.get()));
    if (!code || PyDict_SetItem(entry_codes, key.get(), code.get()) < 0) return Ref();
    return code;
}

// The pending error gains the entry of `name` in the module of `globals`, in front of its own
// entries. Whatever fails on the way, the same error is pending afterwards.
void add_traceback_entry(PyObject* name, PyObject* globals) {
    PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
    PyErr_Fetch(&t, &v, &tb);
    if (!t) return;
    PyErr_NormalizeException(&t, &v, &tb);
    Ref type = Ref::steal_or_null(t), value = Ref::steal_or_null(v), traceback = Ref::steal_or_null(tb);
    auto give_back = [&] {
        PyErr_Clear();
        PyErr_Restore(type.release(), value.release(), traceback.release());
    };
    if (!name || !PyUnicode_Check(name) || !globals || !PyDict_Check(globals) || !value ||
        !PyExceptionInstance_Check(value.get()) || !interned_once(name_key, "__name__") ||
        !interned_once(error_key, "error") || !interned_once(context_key, "__context__") ||
        !interned_once(replace_key, "replace") || (!exec_builtin && !(exec_builtin = builtin_named("exec"))))
        return give_back();
    // The raise below starts from the error's own traceback.
    if (traceback) PyException_SetTraceback(value.get(), traceback.get());

    PyObject* module_name = PyDict_GetItemWithError(globals, name_key);
    if (module_name && !PyUnicode_Check(module_name)) module_name = nullptr;
    Ref code = PyErr_Occurred() ? Ref() : entry_code(name, module_name);
    Ref context = Ref::steal_or_null(code ? PyObject_GetAttr(value.get(), context_key) : nullptr);
    Ref frame_globals = Ref::steal_or_null(context ? PyDict_New() : nullptr);
    Ref args = Ref::steal_or_null(frame_globals ? PyTuple_New(2) : nullptr);
    if (!args || (module_name && PyDict_SetItem(frame_globals.get(), name_key, module_name) < 0) ||
        PyDict_SetItem(frame_globals.get(), error_key, value.get()) < 0)
        return give_back();
    PyTuple_SetItem(args.get(), 0, code.new_ref());
    PyTuple_SetItem(args.get(), 1, frame_globals.new_ref());

    Ref result = Ref::steal_or_null(PyObject_Call(exec_builtin, args.get(), nullptr));
    PyObject *t2 = nullptr, *v2 = nullptr, *tb2 = nullptr;
    PyErr_Fetch(&t2, &v2, &tb2);
    Ref type2 = Ref::steal_or_null(t2), value2 = Ref::steal_or_null(v2), traceback2 = Ref::steal_or_null(tb2);
    // The frame keeps its globals: without the error there, they hold no path back to it.
    if (PyDict_SetItem(frame_globals.get(), error_key, Py_None) < 0) PyErr_Clear();
    if (result || !value2 || value2.get() != value.get()) return give_back();  // the frame did not run
    Ref context_now = Ref::steal_or_null(PyObject_GetAttr(value.get(), context_key));
    if (!context_now || (context_now.get() != context.get() && PyObject_SetAttr(value.get(), context_key, context.get()) < 0))
        return give_back();
    if (traceback2) PyException_SetTraceback(value2.get(), traceback2.get());
    PyErr_Restore(type2.release(), value2.release(), traceback2.release());
}

}  // namespace

void detail::rethrow_with_traceback_entry(PyObject* name, PyObject* globals) {
    translate_current_exception();
    add_traceback_entry(name, globals);
    throw_pending();
}

}  // namespace py
