// Exposes the pieces of the C++ layer to the tests, each as a small module function.
#include "pyglue.h"

#include <limits>
#include <stdexcept>

namespace {

void setup(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");

    // Parameter binding: returns what each parameter was bound to.
    g.set_item("bind_probe", py::def(g, "bind_probe", "a, b=2, *args, c=3, **kw", [](py::Call& c) {
        return py::tuple({c[0], c[1], c[3], c[2], c[4]});  // a, b, args, c, kw
    }));
    g.set_item("human_size_probe",
               py::def(g, "human_size_probe", "n, pow=0, b=1024, u='B', pre=[''] + [x + 'i' for x in 'KMGTPEZY']",
                       [](py::Call& c) { return py::tuple({c[0], c[1], c[2], c[3], c[4]}); }));
    // A shared mutable default, as in a def statement.
    g.set_item("append_default", py::def(g, "append_default", "x, acc=[]", [](py::Call& c) {
        c[1].call("append", c[0]);
        return c[1];
    }));

    // Calls back into Python with positional and keyword arguments.
    g.set_item("call_with_kwargs", py::def(g, "call_with_kwargs", "fn", [](py::Call& c) {
        return c[0](1, py::kw("cached", true), "two", py::kw("path", std::string("/x")));
    }));
    // A Python error raised in a call passes through C++ unchanged.
    g.set_item("call_through", py::def(g, "call_through", "fn", [](py::Call& c) { return c[0](); }));
    // A Python error caught in C++ can be inspected, then raised again.
    g.set_item("catch_and_describe", py::def(g, "catch_and_describe", "fn", [](py::Call& c) {
        try {
            c[0]();
        } catch (const py::Error& e) {
            return py::tuple({py::str(e.what()), py::boolean(e.matches(PyExc_OSError))});
        }
        return py::None();
    }));
    // A null reference where a value is expected: in a call, or in a tuple/list/dict being built.
    g.set_item("pass_null", py::def(g, "pass_null", "where, fn=None", [](py::Call& c) -> py::Ref {
        const std::string where = c[0].as_text();
        if (where == "positional") return c[1](1, py::Ref());
        if (where == "keyword") return c[1](py::kw("x", py::Ref()));
        if (where == "tuple") return py::tuple({py::None(), py::Ref()});
        if (where == "list") return py::list({py::Ref()});
        if (where == "attribute") {
            c[1].set_attr("x", py::Ref());
            return py::None();
        }
        return py::dict({{"k", py::Ref()}});
    }));
    // A Python error caught in C++ and dropped.
    g.set_item("catch_and_drop", py::def(g, "catch_and_drop", "fn", [](py::Call& c) {
        try {
            c[0]();
        } catch (const py::Error&) {
        }
        return py::None();
    }));
    g.set_item("throw_cpp", py::def(g, "throw_cpp", "", [](py::Call&) -> py::Ref {
        throw std::runtime_error("plain C++ failure");
    }));
    g.set_item("raise_value_error", py::def(g, "raise_value_error", "msg", [](py::Call& c) -> py::Ref {
        py::raise(PyExc_ValueError, c[0].as_text());
    }));

    // Conversions.
    g.set_item("roundtrip", py::def(g, "roundtrip", "", [](py::Call&) {
        return py::tuple({py::to_py(std::string("žluť")), py::to_py(42), py::to_py(2.5), py::to_py(true),
                          py::to_py(nullptr), py::to_py(std::vector<int>{1, 2}),
                          py::dict({{"k", py::to_py("v")}}), py::bytes(std::string("a\0b", 3)),
                          py::to_py(std::numeric_limits<unsigned long long>::max()),
                          py::to_py(std::numeric_limits<long long>::min())});
    }));
    g.set_item("text_of", py::def(g, "text_of", "obj", [](py::Call& c) {
        return py::tuple({py::str(c[0].str()), py::str(c[0].repr()), py::integer(static_cast<long long>(c[0].str().size()))});
    }));
    g.set_item("as_text", py::def(g, "as_text", "obj", [](py::Call& c) { return py::str(c[0].as_text()); }));
    g.set_item("items_and_attrs", py::def(g, "items_and_attrs", "obj", [](py::Call& c) {
        py::Ref o = c[0];
        o.set_item("key", py::str("value"));
        o.set_attr("flag", py::True());
        bool has = o.has_attr("flag");
        bool hasnt = o.has_attr("nope");
        return py::tuple({o.item("key"), py::boolean(has), py::boolean(hasnt),
                          o.attr_or("nope", py::str("fallback")), py::integer(o.len())});
    }));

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

    // Imports resolved against this module's globals.
    g.set_item("import_names", py::def(g, "import_names", "module, names, level=0", [](py::Call& c) {
        std::vector<std::string> names;
        for (const py::Ref& n : c[1].to_vector()) names.push_back(n.as_text());
        return py::tuple(py::from_import(c.globals(), c[0].as_text().c_str(), names, static_cast<int>(c[2].as_long())));
    }));

    // Shell and threads.
    g.set_item("shell_quote", py::def(g, "shell_quote", "s", [](py::Call& c) { return py::str(py::shell_quote(c[0].as_text())); }));
    g.set_item("run_shell", py::def(g, "run_shell", "cmd", [](py::Call& c) {
        py::ProcessResult r = py::run_shell(c[0].as_text());
        return py::tuple({py::integer(r.status), py::bytes(r.out), py::bytes(r.err)});
    }));
    g.set_item("sleep", py::def(g, "sleep", "seconds", [](py::Call& c) {
        py::sleep_seconds(c[0].as_double());
        return py::None();
    }));
    // Starts a worker that sleeps, then hands `callback(result)` to the interface thread; with
    // `then_fail` its body ends by raising ValueError ("error") or by throwing something that is
    // neither an Error nor a std::exception ("int").
    g.set_item("start_worker", py::def(g, "start_worker", "name, seconds, callback, then_fail=''", [](py::Call& c) {
        py::Ref callback = c[2];
        double seconds = c[1].as_double();
        std::string then_fail = c[3].as_text();
        return py::start_worker(c.globals(), c[0].as_text(), [callback, seconds, then_fail](py::Call&) {
            py::sleep_seconds(seconds);
            py::Ref name = py::import("threading").attr("current_thread")().attr("name");
            py::post_to_ui(callback, {name});
            if (then_fail == "int") throw 42;
            if (then_fail == "error") py::raise(PyExc_ValueError, "the body failed");
            return py::None();
        });
    }));
}

}  // namespace

PYGLUE_MODULE(_pyglue_selftest, setup)
