// Calls for test_calls.py: calls out of C++ with positional and keyword arguments, *args and
// **kwargs; the bound call py::Call read by name; its lookups of the module's globals.
#include "selftest_module.h"

#include <string>

void selftest::define_calls(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // *args and **kwargs passed through, after a first positional argument and a keyword.
    m.def("pass_through", "fn, args, kwargs", [](py::Call& c) {
        return c[0](1, py::star(c[1]), py::kw("k", 2), py::star_star(c[2]));
    });
    // Arguments by name, *args and **kwargs included.
    m.def("named", "a, *rest, key=1, **extra", [](py::Call& c) {
        return py::tuple({c.arg("a"), c.arg("rest"), c.arg("key"), c.arg("extra")});
    });
    m.def("unknown_name", "a", [](py::Call& c) { return c.arg("b"); });

    // The module's own binding, else the fallback (builtins are not looked at).
    m.def("own_binding", "name", [](py::Call& c) {
        const std::string name = c[0].as_text();
        py::Ref found = c.find_global(name.c_str());
        return py::tuple({c.global_or(name.c_str(), py::str("fallback")), py::boolean(static_cast<bool>(found))});
    });

    py::Ref g = module.attr("__dict__");
    // Calls back into Python with positional and keyword arguments.
    g.set_item("call_with_kwargs", py::def(g, "call_with_kwargs", "fn", [](py::Call& c) {
        return c[0](1, py::kw("cached", true), "two", py::kw("path", std::string("/x")));
    }));
}
