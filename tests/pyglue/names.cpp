// Names for test_names.py: literal texts of this library made into str, and attribute names given
// one after the other through one buffer (the same address holding other texts).
#include "selftest_module.h"

#include <string>
#include <vector>

void selftest::define_names(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // Texts of this library made into str (each literal once), UTF-8 or not.
    m.def("literal_texts", "", [](py::Call&) {
        return py::tuple({py::str("plain"), py::str("plain"), py::str("gr\xc3\xbc\xc3\x9f"), py::str("ab\xff"),
                          py::str("ab\xff"), py::str(""), py::to_py("plain")});
    });
    // Attribute names given one after the other in one buffer (the same address, other texts).
    m.def("attrs_through_one_buffer", "obj, names", [](py::Call& c) {
        std::string buffer;
        buffer.reserve(64);
        std::vector<py::Ref> values;
        for (const py::Ref& n : c[1]) {
            buffer = n.as_text();
            values.push_back(c[0].attr(buffer.c_str()));
        }
        return py::list(values);
    });
}
