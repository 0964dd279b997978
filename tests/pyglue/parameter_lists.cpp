// Parameter lists for test_parameter_lists.py: a signature text parsed into parameters, with
// defaults evaluated once, in the globals given, as a def statement evaluates them.
#include "selftest_module.h"

#include <vector>

void selftest::define_parameter_lists(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    g.set_item("human_size_probe",
               py::def(g, "human_size_probe", "n, pow=0, b=1024, u='B', pre=[''] + [x + 'i' for x in 'KMGTPEZY']",
                       [](py::Call& c) { return py::tuple({c[0], c[1], c[2], c[3], c[4]}); }));
    // A shared mutable default, as in a def statement.
    g.set_item("append_default", py::def(g, "append_default", "x, acc=[]", [](py::Call& c) {
        c[1].call("append", c[0]);
        return c[1];
    }));

    // make_function(signature, globals): a function of that parameter list, defaults evaluated
    // in `globals`, returning what each parameter was bound to, in the bound order.
    g.set_item("make_function", py::def(g, "make_function", "signature, globals", [](py::Call& c) {
        return py::def(c[1], "made", c[0].as_text(), [](py::Call& inner) {
            std::vector<py::Ref> bound;
            for (size_t i = 0; i < inner.size(); ++i) bound.push_back(inner[i]);
            return py::tuple(bound);
        });
    }));
}
