// Exposes the pieces of the C++ layer to the tests, each as a small module function.
#include "hostkit.h"
#include "pyglue.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// The idioms module code is written in: each function shows one (or a few related ones).
void define_idioms(const py::Ref& module) {
    py::ModuleBuilder m(module);
    // A value bound at once: the next signature's default reads it.
    m.attr("LIMIT", py::integer(5));
    m.def("under_limit", "x, limit=LIMIT", [](py::Call& c) { return py::boolean(c[0] < c[1]); });

    m.def("arith", "a, b", [](py::Call& c) {
        const py::Ref &a = c[0], &b = c[1];
        return py::tuple({a + b, a - b, a * b, a / b, a % b, py::floor_div(a, b), py::pow(a, b), -a});
    });
    m.def("compare", "a, b", [](py::Call& c) {
        const py::Ref &a = c[0], &b = c[1];
        return py::tuple({py::boolean(a == b), py::boolean(a != b), py::boolean(a < b), py::boolean(a <= b),
                          py::boolean(a > b), py::boolean(a >= b)});
    });
    m.def("mixed", "x", [](py::Call& c) {
        const py::Ref& x = c[0];
        return py::tuple({x + 1, 2 * x, 10 - x, py::boolean(x == 3), py::boolean(3 < x), x % 2, py::pow(x, 2),
                          py::pow(x, py::integer(3), py::integer(5)), x / 2.0});
    });
    m.def("text_ops", "s", [](py::Call& c) {
        const py::Ref& s = c[0];
        return py::tuple({s + "!", py::str("<%s>") % s, s * 2, py::boolean(s == "ab"), py::boolean(s != std::string("ab"))});
    });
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
    m.def("extend", "target, more", [](py::Call& c) {
        py::Ref target = c[0];
        target += c[1];
        return target;
    });

    // Iteration: every item, or up to the first one over a limit (the rest is never asked for).
    m.def("iterate", "obj", [](py::Call& c) {
        std::vector<py::Ref> seen;
        for (const py::Ref& x : c[0]) seen.push_back(x);
        return py::list(seen);
    });
    m.def("first_over", "obj, limit", [](py::Call& c) {
        for (const py::Ref& x : c[0]) {
            if (x > c[1]) return x;
        }
        return py::None();
    });
    m.def("unpack_two", "obj", [](py::Call& c) {
        auto [a, b] = py::unpack<2>(c[0]);
        return py::tuple({a, b});
    });

    m.def("slices", "seq", [](py::Call& c) {
        const py::Ref& seq = c[0];
        return py::tuple({seq.slice(1), seq.slice(nullptr, -1), seq.slice(1, 3), seq.slice(nullptr, nullptr, -1),
                          seq.slice(py::integer(1), size_t{3}), seq.slice(py::None(), py::None(), 2)});
    });
    m.def("indexes", "seq", [](py::Call& c) {
        const py::Ref& seq = c[0];
        int i = -1;
        size_t u = 1;
        long long ll = 2;
        std::int64_t i64 = 0;
        return py::tuple({seq.item(0), seq.item(i), seq.item(u), seq.item(ll), seq.item(i64)});
    });
    m.def("index_too_large", "seq", [](py::Call& c) { return c[0].item(std::numeric_limits<unsigned long long>::max()); });
    m.def("set_index", "seq, value", [](py::Call& c) {
        c[0].set_item(size_t{0}, c[1]);
        return c[0];
    });

    // *args and **kwargs passed through, after a first positional argument and a keyword.
    m.def("pass_through", "fn, args, kwargs", [](py::Call& c) {
        return c[0](1, py::star(c[1]), py::kw("k", 2), py::star_star(c[2]));
    });
    // Arguments by name, *args and **kwargs included.
    m.def("named", "a, *rest, key=1, **extra", [](py::Call& c) {
        return py::tuple({c.arg("a"), c.arg("rest"), c.arg("key"), c.arg("extra")});
    });
    m.def("unknown_name", "a", [](py::Call& c) { return c.arg("b"); });

    m.def("type_tests", "obj", [](py::Call& c) {
        const py::Ref& o = c[0];
        return py::tuple({py::boolean(o.is_str()), py::boolean(o.is_int()), py::boolean(o.is_bool()),
                          py::boolean(o.is_float()), py::boolean(o.is_bytes()), py::boolean(o.is_list()),
                          py::boolean(o.is_tuple()), py::boolean(o.is_dict()), py::boolean(o.is_callable()),
                          py::boolean(py::isinstance(o, py::exc::LookupError)), o.type()});
    });

    // Errors raised by type, by a type object from Python, as an instance, and as a class.
    m.def("raise_typed", "how, cls=None", [](py::Call& c) -> py::Ref {
        const std::string how = c[0].as_text();
        if (how == "exc") py::raise(py::exc::KeyError, "k");
        if (how == "type") py::raise(c[1], "from a type");
        if (how == "instance") py::raise(py::exc::OSError(2, "nope", "/x"));
        if (how == "class") py::raise(py::Ref(py::exc::StopIteration));
        py::raise(py::str("not an exception"));
    });
    // What an error raised by fn matches: OSError, LookupError, and the given type.
    m.def("matches", "fn, cls", [](py::Call& c) -> py::Ref {
        try {
            c[0]();
        } catch (const py::Error& e) {
            return py::tuple({py::boolean(e.matches(py::exc::OSError)), py::boolean(e.matches(py::exc::LookupError)),
                              py::boolean(e.matches(c[1]))});
        }
        return py::None();
    });

    // The module's own binding, else the fallback (builtins are not looked at).
    m.def("own_binding", "name", [](py::Call& c) {
        const std::string name = c[0].as_text();
        py::Ref found = c.find_global(name.c_str());
        return py::tuple({c.global_or(name.c_str(), py::str("fallback")), py::boolean(static_cast<bool>(found))});
    });

    // A scope guard: log gets "body", then "cleanup" on every path; either step may fail.
    m.def("guarded", "log, fail_body=False, fail_cleanup=False, dismiss=False", [](py::Call& c) {
        const py::Ref log = c[0];
        const bool fail_cleanup = c[2].truthy();
        auto cleanup = py::on_scope_exit([&] {
            log.call("append", "cleanup");
            if (fail_cleanup) py::raise(py::exc::RuntimeError, "cleanup failed");
        });
        if (c[3].truthy()) cleanup.dismiss();
        log.call("append", "body");
        if (c[1].truthy()) py::raise(py::exc::ValueError, "body failed");
        return py::str("done");
    });
    // Close on every path: reads obj, then closes it.
    m.def("read_closing", "obj", [](py::Call& c) {
        return py::closing(c[0], [](const py::Ref& f) { return f.call("read"); });
    });

    // A worker hands C++ work to the interface thread: callback(name) there, or a failure.
    m.def("start_worker_cpp", "callback, fail=False", [](py::Call& c) {
        py::Ref callback = c[0];
        bool fail = c[1].truthy();
        return py::start_worker(c.globals(), "cpp", [callback, fail](py::Call&) {
            py::Ref name = py::import("threading").attr("current_thread")().attr("name");
            py::post_to_ui([callback, name, fail] {
                if (fail) py::raise(py::exc::LookupError, "C++ work failed");
                callback(name);
            });
            return py::None();
        });
    });
}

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

    // make_function(signature, globals): a function of that parameter list, defaults evaluated
    // in `globals`, returning what each parameter was bound to, in the bound order.
    g.set_item("make_function", py::def(g, "make_function", "signature, globals", [](py::Call& c) {
        return py::def(c[1], "made", c[0].as_text(), [](py::Call& inner) {
            std::vector<py::Ref> bound;
            for (size_t i = 0; i < inner.size(); ++i) bound.push_back(inner[i]);
            return py::tuple(bound);
        });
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
    // Methods calling methods of the same object through the layer.
    cls.def("add_via", "self, n", [](py::Call& c) { return c[0].call("add", c[1]); });
    cls.def("twice_via", "self, n", [](py::Call& c) { return c[0].call("twice", c[1]); });
    cls.def("recurse", "self", [](py::Call& c) { return c[0].call("recurse"); });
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

    // The same against globals given (a relative import resolves against their __package__).
    g.set_item("import_names_in", py::def(g, "import_names_in", "globals, module, names, level", [](py::Call& c) {
        std::vector<std::string> names;
        for (const py::Ref& n : c[2].to_vector()) names.push_back(n.as_text());
        return py::tuple(py::from_import(c[0], c[1].as_text().c_str(), names, static_cast<int>(c[3].as_long())));
    }));
    g.set_item("import_module", py::def(g, "import_module", "name", [](py::Call& c) {
        return py::import(c[0].as_text().c_str());
    }));
    // import_statements(globals, [(module, [names], level), ...]): the statements run one after
    // the other into globals, as a module's set-up runs its table ([] is "import module").
    g.set_item("import_statements", py::def(g, "import_statements", "globals, statements", [](py::Call& c) {
        py::ImportStatements imports(c[0]);
        for (const py::Ref& statement : c[1].to_vector()) {
            const std::string module = statement.item(0).as_text();
            std::vector<std::string> texts;
            for (const py::Ref& n : statement.item(1).to_vector()) texts.push_back(n.as_text());
            std::vector<const char*> names;
            for (const std::string& t : texts) names.push_back(t.c_str());
            const int level = static_cast<int>(statement.item(2).as_long());
            if (names.empty())
                imports.import_module(module.c_str());
            else if (texts.size() == 1 && texts[0] == "*")
                imports.star_import(module.c_str(), level);
            else
                imports.from_import(module.c_str(), names.data(), names.size(), level);
        }
        return py::None();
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

    // The host helpers' layout reader: read_layout(path) is the text it reads.
    g.set_item("read_layout", py::def(g, "read_layout", "path", [](py::Call& c) {
        return hostkit::LayoutReader().read(c[0]).skin;
    }));

    define_idioms(module);
}

}  // namespace

PYGLUE_MODULE(_pyglue_selftest, setup)
