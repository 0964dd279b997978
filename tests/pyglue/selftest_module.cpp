// _pyglue_selftest: exposes the pieces of the C++ layer to the tests, each as a small module
// function or class defined by the file of its topic.
#include "selftest_module.h"

namespace {

void setup(const py::Ref& module) {
    selftest::define_reference(module);
    selftest::define_errors(module);
    selftest::define_names(module);
    selftest::define_text_fast_paths(module);
    selftest::define_calls(module);
    selftest::define_functions(module);
    selftest::define_parameter_lists(module);
    selftest::define_classes(module);
    selftest::define_method_dispatch(module);
    selftest::define_imports(module);
    selftest::define_threads(module);
    selftest::define_child_process(module);
    selftest::define_layout_reader(module);
    selftest::define_tracebacks(module);
}

}  // namespace

PYGLUE_MODULE(_pyglue_selftest, setup)
