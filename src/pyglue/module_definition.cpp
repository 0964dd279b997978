// The module's set-up: PyInit_<name> (PYGLUE_MODULE) with multi-phase initialisation, whose exec
// slot runs the module's set-up function.
//
// The rule that makes it safe: the layer keeps Python objects process-wide (the name tables, its
// types, the builtins), all of the main interpreter; so a module refuses to be set up in any
// other interpreter, before anything is kept, and a later import in the main interpreter finds
// nothing of a dead one.
#include "internal.h"

#include <string>

namespace py {

int run_module_exec(PyObject* module, ModuleSetup setup) {
    PyObject* done = guard([&]() -> PyObject* {
        // The layer keeps Python objects process-wide (names, types, the builtins): they belong
        // to the main interpreter, and a module set up in another one would hand them out there,
        // and keep them after that interpreter has gone.
        if (PyInterpreterState_GetID(PyInterpreterState_Get()) != 0) {
            const char* name = PyModule_GetName(module);
            if (!name) throw_pending();
            raise(PyExc_ImportError, std::string("module ") + name +
                                         " cannot be loaded in a subinterpreter: it runs in the main interpreter only");
        }
        detail::watch_interpreter_exit();
        detail::note_interface_thread();
        setup(Ref::borrow(module));
        return Py_None;  // borrowed: only tells success
    });
    return done ? 0 : -1;
}

}  // namespace py
