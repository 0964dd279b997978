// The layer's test module, one file per topic: each define_<topic> adds to the module the
// functions (and classes) that the topic's test_<topic>.py calls.
#pragma once
#include "pyglue.h"

namespace selftest {
void define_reference(const py::Ref& module);
void define_errors(const py::Ref& module);
void define_names(const py::Ref& module);
void define_text_fast_paths(const py::Ref& module);
void define_calls(const py::Ref& module);
void define_functions(const py::Ref& module);
void define_parameter_lists(const py::Ref& module);
void define_classes(const py::Ref& module);
void define_method_dispatch(const py::Ref& module);
void define_imports(const py::Ref& module);
void define_threads(const py::Ref& module);
void define_child_process(const py::Ref& module);
void define_layout_reader(const py::Ref& module);
void define_tracebacks(const py::Ref& module);
}  // namespace selftest
