// Classes and module values for test_classes.py: ClassBuilder (methods that bind like Python
// functions, private names mangled), ModuleBuilder's values, mangle.
#include "selftest_module.h"

void selftest::define_classes(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // A value bound at once: the next signature's default reads it.
    m.attr("LIMIT", py::integer(5));
    m.def("under_limit", "x, limit=LIMIT", [](py::Call& c) { return py::boolean(c[0] < c[1]); });

    py::Ref g = module.attr("__dict__");
    // Classes: methods bind like Python functions, private names are mangled.
    py::ClassBuilder cls(g, "Probe", {py::builtin("dict")});
    cls.attr("kind", py::str("probe"));
    cls.def("__init__", "self, value=0", [](py::Call& c) {
        c[0].set_attr("value", c[1]);
        c[0].set_attr("onClose", py::list({}));
        c[0].attr("onClose").call("append", c[0].attr("_Probe__onClose"));
        return py::None();
    });
    cls.def("__onClose", "self", [](py::Call& c) {
        c[0].set_attr("closed", py::True());
        return py::None();
    });
    cls.def("add", "self, n=1, *, twice=False", [](py::Call& c) {
        long long v = c[0].attr("value").as_long() + c[1].as_long() * (c[2].truthy() ? 2 : 1);
        c[0].set_attr("value", py::integer(v));
        return py::integer(v);
    });
    cls.def("read_global", "self, name", [](py::Call& c) { return c.global(c[1].as_text().c_str()); });
    cls.staticmethod("twice", "x", [](py::Call& c) { return py::integer(c[0].as_long() * 2); });
    g.set_item("Probe", cls.build());
    g.set_item("mangle", py::def(g, "mangle", "cls, name", [](py::Call& c) {
        return py::str(py::mangle(c[0].as_text(), c[1].as_text()));
    }));

    // class_statement(name, bases, log): a class made by ClassBuilder with an attribute and a
    // method whose default is log.append("default") (evaluated in the body, after __prepare__).
    m.def("class_statement", "name, bases, log", [](py::Call& c) {
        std::vector<py::Ref> bases = c[1].to_vector();
        py::Ref g = c.globals();
        py::ClassBuilder cls(g, c[0].as_text(), bases);
        g.set_item("_log", c[2]);
        cls.attr("kind", py::str("made"));
        cls.def("method", "self, x=_log.append('default')", [](py::Call&) { return py::None(); });
        return cls.build();
    });
}
