// Threads for test_threads.py: a blocking wait without the GIL, workers with a C++ body, and work
// handed from a worker to the interface thread (a Python callable or C++ work).
#include "selftest_module.h"

#include <string>

void selftest::define_threads(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // A worker hands C++ work to the interface thread: callback(name) there, or a failure.
    m.def("start_worker_cpp", "callback, fail=False", [](py::Call& c) {
        py::Ref callback = c[0];
        bool fail = c[1].truthy();
        return py::start_worker(c.globals(), "cpp", [callback, fail](py::Call&) {
            py::Ref name = py::import("threading").attr("current_thread")().attr("name");
            py::post_to_ui([callback, name, fail] {
                if (fail) py::raise(py::exc::LookupError, "C++ work failed");
                callback(name);
            });
            return py::None();
        });
    });

    py::Ref g = module.attr("__dict__");
    g.set_item("sleep", py::def(g, "sleep", "seconds", [](py::Call& c) {
        py::sleep_seconds(c[0].as_double());
        return py::None();
    }));
    // Starts a worker that sleeps, then hands `callback(result)` to the interface thread; with
    // `then_fail` its body ends by raising ValueError ("error") or by throwing something that is
    // neither an Error nor a std::exception ("int").
    g.set_item("start_worker", py::def(g, "start_worker", "name, seconds, callback, then_fail=''", [](py::Call& c) {
        py::Ref callback = c[2];
        double seconds = c[1].as_double();
        std::string then_fail = c[3].as_text();
        return py::start_worker(c.globals(), c[0].as_text(), [callback, seconds, then_fail](py::Call&) {
            py::sleep_seconds(seconds);
            py::Ref name = py::import("threading").attr("current_thread")().attr("name");
            py::post_to_ui(callback, {name});
            if (then_fail == "int") throw 42;
            if (then_fail == "error") py::raise(PyExc_ValueError, "the body failed");
            return py::None();
        });
    }));

    // A worker that calls make() and drops what it returns.
    m.def("start_worker_dropping", "make", [](py::Call& c) {
        py::Ref make = c[0];
        return py::start_worker(c.globals(), "dropping", [make](py::Call&) {
            make();
            return py::None();
        });
    });

    // C++ work handed over by the calling thread itself, with no worker running: callback().
    m.def("post_here", "callback", [](py::Call& c) {
        py::Ref callback = c[0];
        py::post_to_ui([callback] { callback(); });
        return py::None();
    });
}
