// Method dispatch for test_method_dispatch.py: Counter's methods call methods of their own object
// through the layer (self.name(...) in C++), which may run the C++ body directly only while
// Python's lookup through the object would find that very method.
#include "selftest_module.h"

void selftest::define_method_dispatch(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    py::ClassBuilder cls(g, "Counter", {py::builtin("dict")});
    cls.def("__init__", "self, value=0", [](py::Call& c) {
        c[0].set_attr("value", c[1]);
        return py::None();
    });
    cls.def("add", "self, n", [](py::Call& c) {
        py::Ref v = c[0].attr("value") + c[1];
        c[0].set_attr("value", v);
        return v;
    });
    cls.staticmethod("twice", "x", [](py::Call& c) { return py::integer(c[0].as_long() * 2); });
    cls.def("add_via", "self, n", [](py::Call& c) { return c[0].call("add", c[1]); });
    cls.def("twice_via", "self, n", [](py::Call& c) { return c[0].call("twice", c[1]); });
    cls.def("recurse", "self", [](py::Call& c) { return c[0].call("recurse"); });
    g.set_item("Counter", cls.build());
}
