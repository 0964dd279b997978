// Traceback entries for test_tracebacks.py: a function that records the error passing through
// it, so that the test can tell whether what leaves the function is that very error.
#include "selftest_module.h"

void selftest::define_tracebacks(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // call_recording(fn, seen): fn(); an error it raises is appended to `seen`, then goes on.
    m.def("call_recording", "fn, seen", [](py::Call& c) -> py::Ref {
        try {
            return c[0]();
        } catch (const py::Error& e) {
            c[1].call("append", e.value());
            throw;
        }
    });
}
