// The owned reference py::Ref for test_reference.py: operators and comparisons, iteration,
// unpacking, items and slices, attributes, type tests, conversions, null values, clean-ups.
#include "selftest_module.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Registers small functions that each apply a few py::Ref operations to their arguments and hand
// back the results, so that Python code can compare them with its own. Some are bound through the
// ModuleBuilder, the others by py::def and set_item on the module's `__dict__`, where the name is
// written twice: as the key and as the function's own name. Bodies read arguments by position in
// the signature text, so reordering a signature means renumbering its c[i]. They keep no state
// between calls.
void selftest::define_reference(const py::Ref& module) {
    py::ModuleBuilder m(module);
    m.def("arith", "a, b", [](py::Call& c) {
        const py::Ref &a = c[0], &b = c[1];
        // For 7 and 2: 9, 5, 14, 3.5, 1, 3, 49, -7. One failing operator, such as the division
        // when b is 0, loses the whole tuple.
        return py::tuple({a + b, a - b, a * b, a / b, a % b, py::floor_div(a, b), py::pow(a, b), -a});
    });
    m.def("compare", "a, b", [](py::Call& c) {
        const py::Ref &a = c[0], &b = c[1];
        return py::tuple({py::boolean(a == b), py::boolean(a != b), py::boolean(a < b), py::boolean(a <= b),
                          py::boolean(a > b), py::boolean(a >= b)});
    });
    m.def("mixed", "x", [](py::Call& c) {
        const py::Ref& x = c[0];
        // For x = 3: 4, 6, 7, True, False, 1, 9, 2 (27 modulo 5) and 1.5. `2 * x`, `10 - x` and `3
        // < x` put the C++ value on the left.
        return py::tuple({x + 1, 2 * x, 10 - x, py::boolean(x == 3), py::boolean(3 < x), x % 2, py::pow(x, 2),
                          py::pow(x, py::integer(3), py::integer(5)), x / 2.0});
    });
    m.def("text_ops", "s", [](py::Call& c) {
        const py::Ref& s = c[0];
        return py::tuple({s + "!", py::str("<%s>") % s, s * 2, py::boolean(s == "ab"), py::boolean(s != std::string("ab"))});
    });
    m.def("extend", "target, more", [](py::Call& c) {
        py::Ref target = c[0];
        // Where += makes a new object, as for a tuple or a str, only this local holds it;
        // returning c[0] would lose the result.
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
            // Strictly over: with [1, 4, 5, 9] and limit 4 the answer is 5. None means that no
            // item qualified, or that there were none.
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
        // nullptr and None both leave a bound open. For "abcd" the last five are "abc", "bc",
        // "dcba", "bc" and "ac".
        return py::tuple({seq.slice(1), seq.slice(nullptr, -1), seq.slice(1, 3), seq.slice(nullptr, nullptr, -1),
                          seq.slice(py::integer(1), size_t{3}), seq.slice(py::None(), py::None(), 2)});
    });
    m.def("indexes", "seq", [](py::Call& c) {
        const py::Ref& seq = c[0];
        // Each variable has its own integer type, so the calls below compile only while item()
        // accepts them all without ambiguity. The sequence needs three items: [10, 20, 30] gives
        // 10, 30, 20, 30, 10.
        int i = -1;
        size_t u = 1;
        long long ll = 2;
        std::int64_t i64 = 0;
        return py::tuple({seq.item(0), seq.item(i), seq.item(u), seq.item(ll), seq.item(i64)});
    });
    // Narrowed to a signed 64-bit index this value would become -1 and quietly name the last item.
    m.def("index_too_large", "seq", [](py::Call& c) { return c[0].item(std::numeric_limits<unsigned long long>::max()); });
    m.def("set_index", "seq, value", [](py::Call& c) {
        c[0].set_item(size_t{0}, c[1]);
        return c[0];
    });

    m.def("type_tests", "obj", [](py::Call& c) {
        const py::Ref& o = c[0];
        return py::tuple({py::boolean(o.is_str()), py::boolean(o.is_int()), py::boolean(o.is_bool()),
                          py::boolean(o.is_float()), py::boolean(o.is_bytes()), py::boolean(o.is_list()),
                          py::boolean(o.is_tuple()), py::boolean(o.is_dict()), py::boolean(o.is_callable()),
                          py::boolean(py::isinstance(o, py::exc::LookupError)), o.type()});
    });

    // A scope guard: log gets "body", then "cleanup" on every path; either step may fail.
    m.def("guarded", "log, fail_body=False, fail_cleanup=False, dismiss=False", [](py::Call& c) {
        const py::Ref log = c[0];
        const bool fail_cleanup = c[2].truthy();
        // The guard captures by reference, so `log` and `fail_cleanup` must be declared before it:
        // locals are destroyed in reverse order.
        auto cleanup = py::on_scope_exit([&] {
            log.call("append", "cleanup");
            if (fail_cleanup) py::raise(py::exc::RuntimeError, "cleanup failed");
        });
        // A dismissed guard does nothing at scope exit, so log then gets "body" alone.
        if (c[3].truthy()) cleanup.dismiss();
        log.call("append", "body");
        if (c[1].truthy()) py::raise(py::exc::ValueError, "body failed");
        return py::str("done");
    });
    // Close on every path: reads obj, then closes it.
    m.def("read_closing", "obj", [](py::Call& c) {
        return py::closing(c[0], [](const py::Ref& f) { return f.call("read"); });
    });

    py::Ref g = module.attr("__dict__");
    // Conversions.
    g.set_item("roundtrip", py::def(g, "roundtrip", "", [](py::Call&) {
        // The explicit length 3 keeps the NUL and the "b"; from the literal alone the string would
        // end at "a". The last two values are the ends of the 64-bit ranges: the unsigned maximum
        // would turn into -1 if it passed through long long.
        return py::tuple({py::to_py(std::string("žluť")), py::to_py(42), py::to_py(2.5), py::to_py(true),
                          py::to_py(nullptr), py::to_py(std::vector<int>{1, 2}),
                          py::dict({{"k", py::to_py("v")}}), py::bytes(std::string("a\0b", 3)),
                          py::to_py(std::numeric_limits<unsigned long long>::max()),
                          py::to_py(std::numeric_limits<long long>::min())});
    }));
    g.set_item("text_of", py::def(g, "text_of", "obj", [](py::Call& c) {
        // The size counts UTF-8 bytes, not characters: "žluť" gives 6, not 4.
        return py::tuple({py::str(c[0].str()), py::str(c[0].repr()), py::integer(static_cast<long long>(c[0].str().size()))});
    }));
    g.set_item("as_text", py::def(g, "as_text", "obj", [](py::Call& c) { return py::str(c[0].as_text()); }));
    g.set_item("items_and_attrs", py::def(g, "items_and_attrs", "obj", [](py::Call& c) {
        py::Ref o = c[0];
        // The object must take both items and attributes; a plain dict refuses the attribute, an
        // instance of a dict subclass takes it.
        o.set_item("key", py::str("value"));
        o.set_attr("flag", py::True());
        bool has = o.has_attr("flag");
        bool hasnt = o.has_attr("nope");
        // The length is read after "key" was stored, so an object that came in empty reports 1.
        return py::tuple({o.item("key"), py::boolean(has), py::boolean(hasnt),
                          o.attr_or("nope", py::str("fallback")), py::integer(o.len())});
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
}
