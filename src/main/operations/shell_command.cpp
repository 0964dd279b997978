// ZELmain.execute and ZELmain.human_size: the shell runner that the version query and the
// permission commands wait on, and the size text of the big-file question.
#include "zelmain.h"

namespace fm {

// execute(self, cmd): runs cmd through /bin/sh and waits for it, letting worker threads run
// meanwhile; the commands are the plug-in's own, shown on the console as they are.
py::Ref execute(py::Call& c) { return hostkit::execute(c[1], hostkit::CommandEcho::as_given); }

// human_size(self, n, pow=0, b=1024, u='B', pre=['', 'Ki', ... 'Yi']): the arithmetic and the
// formatting are Python's own ("{:,.1f}" rounding and grouping included).
py::Ref human_size(py::Call& c) {
    const py::Ref& n = c[1];
    const py::Ref& pw = c[2];
    const py::Ref& b = c[3];
    const py::Ref& u = c[4];
    const py::Ref& pre = c[5];

    // m = n * b ** pow
    py::Ref m = py::Ref::steal(PyNumber_Multiply(n.get(), py::Ref::steal(PyNumber_Power(b.get(), pw.get(), Py_None)).get()));
    // e = min(int(log(max(m, 1), b)), len(pre) - 1)
    py::Ref lg = c.global("log")(py::builtin("max")(m, 1), b);
    long long e = py::builtin("int")(lg).as_long();
    long long last = static_cast<long long>(pre.len()) - 1;
    if (e > last) e = last;
    int decimals = e == 0 ? 0 : 1;
    // value = m / b ** float(e)
    py::Ref divisor = py::Ref::steal(PyNumber_Power(b.get(), py::floating(static_cast<double>(e)).get(), Py_None));
    py::Ref value = py::Ref::steal(PyNumber_TrueDivide(m.get(), divisor.get()));
    return py::str("{0:,.{1}f} {2}{3}").call("format", value, decimals, pre.item(static_cast<Py_ssize_t>(e)), u);
}

}  // namespace fm
