// The text fast paths for test_text_fast_paths.py: == and != with C++ texts and integers, and
// endswith, rstrip and split_last, which the layer works out itself on an exact str.
#include "selftest_module.h"

#include <string>

void selftest::define_text_fast_paths(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // Comparisons with C++ texts and integers (worked out by the layer on a str or an int).
    m.def("equals_values", "x", [](py::Call& c) {
        const py::Ref& x = c[0];
        return py::tuple({py::boolean(x == ""), py::boolean(x == "ab"), py::boolean(x != "ab"),
                          py::boolean(x == "\xc5\xbe" "ab"), py::boolean(x == 0), py::boolean(x != 0),
                          py::boolean(x == -1), py::boolean(x == 9223372036854775807LL),
                          py::boolean(x == 18446744073709551615ULL), py::boolean(x != 3u)});
    });
    // The str methods the layer works out on a str: each outcome, or the type of its error.
    m.def("text_methods", "text, suffix, chars, sep", [](py::Call& c) {
        const std::string suffix = c[1].as_text(), sep = c[3].as_text();
        auto outcome = [](auto f) -> py::Ref {
            try {
                return f();
            } catch (const py::Error& e) {
                return e.type();
            }
        };
        return py::tuple({outcome([&] { return py::boolean(py::endswith(c[0], suffix.c_str())); }),
                          outcome([&] { return py::rstrip(c[0], c[2]); }),
                          outcome([&] { return py::split_last(c[0], sep.c_str()); })});
    });
}
