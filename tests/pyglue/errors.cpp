// Errors for test_errors.py: py::Error caught, inspected, dropped and raised again; py::raise by
// type, type object, instance and class; C++ exceptions turned into Python errors.
#include "selftest_module.h"

#include <stdexcept>
#include <string>

void selftest::define_errors(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // Errors raised by type, by a type object from Python, as an instance, and as a class.
    m.def("raise_typed", "how, cls=None", [](py::Call& c) -> py::Ref {
        const std::string how = c[0].as_text();
        if (how == "exc") py::raise(py::exc::KeyError, "k");
        if (how == "type") py::raise(c[1], "from a type");
        if (how == "instance") py::raise(py::exc::OSError(2, "nope", "/x"));
        if (how == "class") py::raise(py::Ref(py::exc::StopIteration));
        py::raise(py::str("not an exception"));
    });
    // What an error raised by fn matches: OSError, LookupError, and the given type.
    m.def("matches", "fn, cls", [](py::Call& c) -> py::Ref {
        try {
            c[0]();
        } catch (const py::Error& e) {
            return py::tuple({py::boolean(e.matches(py::exc::OSError)), py::boolean(e.matches(py::exc::LookupError)),
                              py::boolean(e.matches(c[1]))});
        }
        return py::None();
    });

    py::Ref g = module.attr("__dict__");
    // A Python error raised in a call passes through C++ unchanged.
    g.set_item("call_through", py::def(g, "call_through", "fn", [](py::Call& c) { return c[0](); }));
    // A Python error caught in C++ can be inspected, then raised again.
    g.set_item("catch_and_describe", py::def(g, "catch_and_describe", "fn", [](py::Call& c) {
        try {
            c[0]();
        } catch (const py::Error& e) {
            return py::tuple({py::str(e.what()), py::boolean(e.matches(PyExc_OSError))});
        }
        return py::None();
    }));
    // A Python error caught in C++ and dropped.
    g.set_item("catch_and_drop", py::def(g, "catch_and_drop", "fn", [](py::Call& c) {
        try {
            c[0]();
        } catch (const py::Error&) {
        }
        return py::None();
    }));
    g.set_item("throw_cpp", py::def(g, "throw_cpp", "", [](py::Call&) -> py::Ref {
        throw std::runtime_error("plain C++ failure");
    }));
    g.set_item("raise_value_error", py::def(g, "raise_value_error", "msg", [](py::Call& c) -> py::Ref {
        py::raise(PyExc_ValueError, c[0].as_text());
    }));
}
