// Calls from C++: positional and keyword arguments, *args and **kwargs passed through, and the
// bound call object py::Call that a C++ body receives (its arguments and its module's names).
//
// The rule that makes it safe: an argument is never a null reference (checked before the call:
// Python would crash on one), keywords are checked as Python checks them (texts, none given
// twice), and a method name is held for the whole call, since a call into the program may give
// its slot in the name table to another name. A method call goes straight to a C++ body only
// through method_dispatch.cpp, which hands over to Python in every case where Python would find
// something else.
#include "internal.h"

#include <algorithm>
#include <string>

namespace py {

static std::string type_name(const Ref& obj) { return obj.type().attr("__name__").str(); }

void detail::add_arg(CallArgs& a, const Star& s) {
    if (!s.iterable) raise(PyExc_SystemError, "null reference after * in a call");
    PyObject* it = PyObject_GetIter(s.iterable.get());
    if (!it) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw_pending();
        PyErr_Clear();
        raise(PyExc_TypeError, "argument after * must be an iterable, not " + type_name(s.iterable));
    }
    for (Iterator i(Ref::steal_or_null(it)), end; i != end; ++i) a.pos.push_back(*i);
}

[[noreturn]] static void repeated_keyword(const std::string& name) {
    raise(PyExc_TypeError, "got multiple values for keyword argument '" + name + "'");
}

// The keywords of a call as a dict, or a null Ref when there are none.
static Ref keywords(const std::vector<Kw>& kws, const std::vector<Ref>& mappings) {
    if (kws.empty() && mappings.empty()) return Ref();
    Ref d = dict();
    for (const auto& k : kws) {
        if (!k.value)
            raise(PyExc_SystemError, std::string("null reference as keyword argument '") + k.name + "' of a call");
        if (PyDict_GetItemString(d.get(), k.name)) repeated_keyword(k.name);
        d.set_item(k.name, k.value);
    }
    for (const Ref& m : mappings) {
        if (!m) raise(PyExc_SystemError, "null reference after ** in a call");
        if (!m.has_attr("keys")) raise(PyExc_TypeError, "argument after ** must be a mapping, not " + type_name(m));
        for (const Ref& key : m.call("keys")) {
            if (!key.is_str()) raise(PyExc_TypeError, "keywords must be strings");
            if (d.contains(key)) repeated_keyword(key.as_text());
            d.set_item(key, m.item(key));
        }
    }
    return d;
}

[[noreturn, gnu::noinline]] static void null_argument(size_t i) {
    raise(PyExc_SystemError, "null reference as argument " + std::to_string(i + 1) + " of a call");
}

static inline void check_arguments(const Ref* args, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!args[i]) null_argument(i);
    }
}

// Calls with positional arguments only go through the C API's argument-list calls, which pass
// the arguments on without a tuple where the callee takes them so, and, for a method, without
// a bound-method object. More arguments than these take the general way.
constexpr size_t kDirectArguments = 6;

Ref Ref::call_args(const detail::CallArgs& a) const {
    if (a.kws.empty() && a.mappings.empty() && a.pos.size() <= kDirectArguments)
        return call_positional(a.pos.data(), a.pos.size());
    check_arguments(a.pos.data(), a.pos.size());
    Ref t = tuple(a.pos);
    Ref d = keywords(a.kws, a.mappings);
    return steal(PyObject_Call(p_, t.get(), d.get()));
}

Ref Ref::call_positional(const Ref* args, size_t n) const {
    check_arguments(args, n);
    auto a = [&](size_t i) { return args[i].get(); };
    switch (n) {
        case 0: return steal(PyObject_CallNoArgs(p_));
        case 1: return steal(PyObject_CallFunctionObjArgs(p_, a(0), nullptr));
        case 2: return steal(PyObject_CallFunctionObjArgs(p_, a(0), a(1), nullptr));
        case 3: return steal(PyObject_CallFunctionObjArgs(p_, a(0), a(1), a(2), nullptr));
        case 4: return steal(PyObject_CallFunctionObjArgs(p_, a(0), a(1), a(2), a(3), nullptr));
        case 5: return steal(PyObject_CallFunctionObjArgs(p_, a(0), a(1), a(2), a(3), a(4), nullptr));
        case 6: return steal(PyObject_CallFunctionObjArgs(p_, a(0), a(1), a(2), a(3), a(4), a(5), nullptr));
        default: return call_with(std::vector<Ref>(args, args + n), {});
    }
}

Ref Ref::call_method_positional(const char* method, const Ref* args, size_t n) const {
    check_arguments(args, n);
    if (n > kDirectArguments) return attr(method).call_positional(args, n);
    // The name is held for the call: a call into the program may take its slot for another.
    Ref m;
    bool cxx_method = false;
    if (PyObject* known = detail::method_name(method, cxx_method)) {
        m = Ref::borrow(known);
    } else {
        PyErr_Clear();  // not UTF-8: made as str() makes texts, and not kept
        m = py::str(method);
    }
    PyObject* nm = m.get();
    if (cxx_method) {
        Ref result;
        if (detail::call_cxx_method(p_, nm, args, n, result)) return result;
    }
    auto a = [&](size_t i) { return args[i].get(); };
    switch (n) {
        case 0: return steal(PyObject_CallMethodObjArgs(p_, nm, nullptr));
        case 1: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), nullptr));
        case 2: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), a(1), nullptr));
        case 3: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), a(1), a(2), nullptr));
        case 4: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), a(1), a(2), a(3), nullptr));
        case 5: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), a(1), a(2), a(3), a(4), nullptr));
        default: return steal(PyObject_CallMethodObjArgs(p_, nm, a(0), a(1), a(2), a(3), a(4), a(5), nullptr));
    }
}

Ref Ref::call_method(const char* method, const detail::CallArgs& a) const {
    if (a.kws.empty() && a.mappings.empty()) return call_method_positional(method, a.pos.data(), a.pos.size());
    return attr(method).call_args(a);
}

Ref Ref::call_with(const std::vector<Ref>& args, const std::vector<Kw>& kws) const {
    detail::CallArgs a;
    a.pos = args;
    a.kws = kws;
    return call_args(a);
}

// ---- the bound call object
Call::Call(std::vector<Ref> args, Ref globals, Ref names) : globals_(std::move(globals)), names_(std::move(names)) {
    size_ = args.size();
    if (size_ <= kInlineArguments) {
        std::move(args.begin(), args.end(), inline_.begin());
        data_ = inline_.data();
    } else {
        heap_ = std::move(args);
        data_ = heap_.data();
    }
}

Call::Call(size_t n, Ref globals, Ref names) : size_(n), globals_(std::move(globals)), names_(std::move(names)) {
    if (n <= kInlineArguments) {
        data_ = inline_.data();
    } else {
        heap_.resize(n);
        data_ = heap_.data();
    }
}

void Call::take(const Call& o) {
    size_ = o.size_;
    if (size_ <= kInlineArguments) {
        heap_.clear();
        std::copy(o.data_, o.data_ + size_, inline_.begin());
        std::fill(inline_.begin() + static_cast<std::ptrdiff_t>(size_), inline_.end(), Ref());
        data_ = inline_.data();
    } else {
        heap_.assign(o.data_, o.data_ + size_);
        data_ = heap_.data();
    }
    globals_ = o.globals_;
    names_ = o.names_;
}

Call::Call(const Call& o) { take(o); }

Call& Call::operator=(const Call& o) {
    if (this != &o) take(o);
    return *this;
}

Ref Call::global(const char* name) const {
    Ref v = find_global(name);
    return v ? v : builtin(name);
}

Ref Call::find_global(const char* name) const {
    const Ref key = detail::name(name);
    // A lookup with str keys fails only where a key's own __eq__ raises: that counts as missing.
    if (PyObject* bound = PyDict_GetItemWithError(globals_.get(), key.get())) return Ref::borrow(bound);
    if (PyErr_Occurred()) PyErr_Clear();
    return Ref();
}

Ref Call::global_or(const char* name, const Ref& fallback) const {
    Ref v = find_global(name);
    return v ? v : fallback;
}

const Ref& Call::arg(const char* name) const {
    if (names_) {
        const size_t n = std::min(static_cast<size_t>(PyTuple_Size(names_.get())), size_);
        for (size_t i = 0; i < n; ++i) {
            if (PyUnicode_CompareWithASCIIString(PyTuple_GetItem(names_.get(), static_cast<ssize_t>(i)), name) == 0)
                return data_[i];
        }
    }
    raise(PyExc_TypeError, std::string("no parameter named '") + name + "'");
}

void Call::set_global(const char* name, const Ref& v) const { globals_.set_item(name, v); }

}  // namespace py
