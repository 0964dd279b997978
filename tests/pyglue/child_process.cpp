// Child processes for test_child_process.py: a shell command run with both outputs read, and a
// text quoted as one shell argument.
#include "selftest_module.h"

void selftest::define_child_process(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    g.set_item("shell_quote", py::def(g, "shell_quote", "s", [](py::Call& c) { return py::str(py::shell_quote(c[0].as_text())); }));
    g.set_item("run_shell", py::def(g, "run_shell", "cmd", [](py::Call& c) {
        py::ProcessResult r = py::run_shell(c[0].as_text());
        return py::tuple({py::integer(r.status), py::bytes(r.out), py::bytes(r.err)});
    }));
}
