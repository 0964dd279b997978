// The host helpers' layout reader for test_layout_reader.py: read_layout(path) is the text it
// reads.
#include "hostkit.h"
#include "selftest_module.h"

void selftest::define_layout_reader(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    g.set_item("read_layout", py::def(g, "read_layout", "path", [](py::Call& c) {
        return hostkit::LayoutReader().read(c[0]).skin;
    }));
}
