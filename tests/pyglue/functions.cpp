// The function object for test_functions.py: a C++ body whose arguments bind as a Python
// function's do.
#include "selftest_module.h"

void selftest::define_functions(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    // Parameter binding: returns what each parameter was bound to.
    g.set_item("bind_probe", py::def(g, "bind_probe", "a, b=2, *args, c=3, **kw", [](py::Call& c) {
        return py::tuple({c[0], c[1], c[3], c[2], c[4]});  // a, b, args, c, kw
    }));
}
