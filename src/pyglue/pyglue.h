// pyglue: a small C++ layer over the CPython stable ABI (Py_LIMITED_API 0x030B0000).
//
// What it gives the modules:
//   - Ref: an owned reference (copy = incref, destruction = decref).
//   - Error: a Python exception caught in C++ (type, value and traceback kept); every entry
//     point from Python turns it back into the same Python error.
//   - Calls with positional and keyword arguments: obj(a, b, kw("name", v)), obj.call("m", ...),
//     and *args / **kwargs passed through: fn(self, star(args), star_star(kwargs)).
//   - Python's operators on references (a + b, a * 2, a == "x", a < b, pow(a, b), ...),
//     iteration as a C++ range (for (const Ref& x : obj)), items with any integer type
//     (obj.item(0)), slices (text.slice(1, -1)), type tests (obj.is_dict(), isinstance(...)).
//   - Conversions between C++ values and Python objects (to_py, as_text, as_long, ...).
//   - Exceptions named without the C API (py::exc::OSError): matched (e.matches(...)) and raised
//     (py::raise(py::exc::ValueError, "...")); clean-ups on every path (on_scope_exit, closing).
//   - Functions and classes: def()/ClassBuilder make C++ bodies callable like Python functions:
//     they bind as methods, take keywords, and have defaults evaluated by Python from a
//     signature text ("self, n, pow=0, b=1024"), so shared mutable defaults behave as in Python.
//     ModuleBuilder does the same for a module's functions and values.
//   - GIL helpers, worker threads (threading.Thread with a C++ body) and a thread-safe
//     hand-off of work (a Python callable or a C++ function) to the interface thread.
//
// Every function here must be called with the GIL held unless stated otherwise. A Python error
// caught as py::Error leaves no pending error behind. Module code needs no name of the C API
// (Py*_*): what it needs is here. It writes no catch (...): clean-ups go through
// on_scope_exit and closing, which let the forced unwind of a thread ended at interpreter
// exit pass without calling Python.
#pragma once

#ifndef Py_LIMITED_API
#error "pyglue is built against the stable ABI: define Py_LIMITED_API"
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace py {

class Ref;
class Iterator;
class SliceBound;
class ExcType;
struct Kw;
struct Star;
struct StarStar;

// The type of Python lengths and indexes (Py_ssize_t): what len() returns.
using ssize_t = Py_ssize_t;

namespace detail {
// Set once the interpreter runs its exit functions. From then on a thread other than the one
// finalising Python may be ended at any re-take of the GIL (a forced unwind up to CPython 3.13),
// so the layer's destructors leave Python alone on such threads (see threads.cpp).
extern std::atomic<bool> exiting;
bool is_finalising_thread() noexcept;
// Nonzero while releasing a reference needs more than Py_DECREF: the interpreter exits, or
// workers run, whose release of a last reference the exit must not cut short (see threads.cpp).
extern std::atomic<unsigned> decref_watch;
void decref_watched(PyObject* p) noexcept;
inline void decref(PyObject* p) noexcept {
    if (decref_watch.load(std::memory_order_relaxed) == 0)
        Py_DECREF(p);
    else
        decref_watched(p);
}
// Integer types usable as indexes and slice bounds (bool is not one).
template <class I>
using if_integer = std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<std::decay_t<I>, bool>, int>;
struct CallArgs;
// The interned str of a name (attribute, item key, method, global), made once per name.
inline Ref name(const char* text);
Ref name_slow(const char* text);
// The names that are literals of this library, found by address alone (see names.cpp): a small
// cache in front of the name table. A literal's str is kept for good once made (the texts of a
// library are few), so a pointer found here stays valid whatever the cache holds later.
struct LiteralName {
    const char* key;
    PyObject* value;
    unsigned generation;  // of the method names when `method` was last worked out
    bool method;          // a C++ method of some class has this name
};
constexpr unsigned kLiteralNameBits = 10;
extern LiteralName literal_names[size_t{1} << kLiteralNameBits];
inline LiteralName& literal_name_entry(const char* text) noexcept {
    return literal_names[static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) *
                                              0x9E3779B97F4A7C15ull) >> (64 - kLiteralNameBits))];
}
// The interned str of a literal name when the cache of literals has it (borrowed, valid for
// good); null otherwise.
inline PyObject* literal_name(const char* text) noexcept {
    const LiteralName& e = literal_name_entry(text);
    return text && e.key == text ? e.value : nullptr;
}
// Records the name of a C++ method of a class.
void note_method_name(const std::string& name);
// Counts the changes of the names of C++ methods (the cache's method flags follow it).
extern unsigned method_generation;
// Calls self.<name>(*args) straight into the C++ body when self's attribute of that name is the
// C++ method of its class (not overridden in a subclass or on the instance, no custom attribute
// lookup): the same as the call through Python. False when it is not so (nothing was called).
bool call_cxx_method(PyObject* self, PyObject* name, const Ref* args, size_t n, Ref& result);
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Owned reference
// ---------------------------------------------------------------------------------------------
class Ref {
public:
    Ref() noexcept = default;
    Ref(const Ref& o) noexcept : p_(o.p_) { Py_XINCREF(p_); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ref() {
        if (p_) detail::decref(p_);
    }
    Ref& operator=(const Ref& o) noexcept {
        if (this != &o) {
            PyObject* old = p_;
            p_ = o.p_;
            Py_XINCREF(p_);
            if (old) detail::decref(old);
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            PyObject* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) detail::decref(old);
        }
        return *this;
    }

    // Takes over a new reference; throws the pending Python error when p is null.
    static Ref steal(PyObject* p);
    // Takes a new reference to a borrowed pointer; throws the pending error when p is null.
    static Ref borrow(PyObject* p);
    // Like steal/borrow, but null stays null (no error check).
    static Ref steal_or_null(PyObject* p) noexcept { Ref r; r.p_ = p; return r; }
    static Ref borrow_or_null(PyObject* p) noexcept { Py_XINCREF(p); return steal_or_null(p); }

    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { PyObject* p = p_; p_ = nullptr; return p; }  // new reference
    PyObject* new_ref() const noexcept { Py_XINCREF(p_); return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Identity and truth
    bool is(const Ref& o) const noexcept { return p_ == o.p_; }
    bool is_none() const noexcept { return p_ == Py_None; }
    bool truthy() const;                      // bool(obj)
    Ref type() const;                         // type(obj)

    // Attributes
    Ref attr(const char* name) const {
        if (PyObject* n = detail::literal_name(name)) return steal(PyObject_GetAttr(p_, n));
        return attr_named(name);
    }
    Ref attr(const std::string& name) const { return attr_named(name.c_str()); }
    Ref attr_or(const char* name, const Ref& fallback) const;  // fallback on AttributeError
    bool has_attr(const char* name) const;
    void set_attr(const char* name, const Ref& v) const;
    void del_attr(const char* name) const;

    // Items (screens keep their widgets as items: self["list_left"]). An index may be of any
    // integer type (item(0), item(i) with an int, a size_t, a long long...) and is never
    // narrowed: one that no sequence can have raises IndexError, as in Python; negative
    // indexes count from the end.
    Ref item(const Ref& key) const;
    Ref item(const char* key) const;
    Ref item(const std::string& key) const { return item(key.c_str()); }
    template <class I, detail::if_integer<I> = 0> Ref item(I index) const;
    void set_item(const Ref& key, const Ref& v) const;
    void set_item(const char* key, const Ref& v) const;
    template <class I, detail::if_integer<I> = 0> void set_item(I index, const Ref& v) const;
    bool contains(const Ref& v) const;        // v in obj
    ssize_t len() const;
    std::vector<Ref> to_vector() const;       // list(obj)
    // obj[start:stop:step]. A bound is an integer of any type, a Ref, or nullptr for None (an
    // open end): text.slice(1) is text[1:], text.slice(nullptr, -1) is text[:-1].
    Ref slice(const SliceBound& start, const SliceBound& stop, const SliceBound& step) const;
    Ref slice(const SliceBound& start, const SliceBound& stop) const;
    Ref slice(const SliceBound& start) const;

    // Iteration as a C++ range, as Python's for loop: for (const py::Ref& x : obj) { ... }.
    // Items come one by one as the iterator yields them; an error raised by the iteration is
    // thrown as Error from begin() or from the step that met it.
    Iterator begin() const;
    Iterator end() const;

    // Calls: positional arguments and kw("name", value) arguments in any order; star(iterable)
    // passes the items as positional arguments (Python's *args) and star_star(mapping) its
    // entries as keywords (**kwargs), anywhere in the list: fn(self, star(rest), star_star(kw)).
    // A keyword given twice raises TypeError, as in Python.
    template <class... A> Ref operator()(A&&... a) const;
    // obj.method(...): method calls all go through this one place (call_method).
    template <class... A> Ref call(const char* method, A&&... a) const;
    Ref call_with(const std::vector<Ref>& args, const std::vector<Kw>& kws) const;
    Ref call_args(const detail::CallArgs& args) const;
    Ref call_method(const char* method, const detail::CallArgs& args) const;
    // The same with positional arguments only (what obj(a, b) and obj.call("m", a, b) use).
    Ref call_positional(const Ref* args, size_t n) const;
    Ref call_method_positional(const char* method, const Ref* args, size_t n) const;

    // Conversions
    std::string str() const;                  // str(obj), as UTF-8 (surrogates escaped)
    std::string repr() const;                 // repr(obj)
    std::string as_text() const;              // obj must be a str; UTF-8 with surrogateescape
    // A str (as as_text) or bytes (as they are) for the system as a C string: a path, a name, a
    // command. One holding a NUL raises ValueError("embedded null byte"), as os.rename does.
    std::string as_system_text() const;
    std::string as_bytes() const;             // obj must be bytes
    long long as_long() const;                // int(obj) for ints/bools; TypeError otherwise
    double as_double() const;                 // float(obj)

    // Type tests (a subclass counts, as with isinstance; a null reference is none of them).
    // For other types: py::isinstance(obj, py::builtin("set")) or a type from a module.
    bool is_str() const;
    bool is_int() const;                      // bool counts, as in Python
    bool is_bool() const;
    bool is_float() const;
    bool is_bytes() const;
    bool is_list() const;
    bool is_tuple() const;
    bool is_dict() const;
    bool is_callable() const;

private:
    Ref attr_named(const char* name) const;  // attr() of a name not in the cache of literals
    PyObject* p_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------
class Error : public std::exception {
public:
    // Takes the pending Python error (there must be one).
    Error();
    // An error made in C++ from its parts (traceback may be null); py::raise(instance) is the
    // usual way to raise a new one.
    Error(Ref type, Ref value, Ref traceback);
    // "ExcType: str(value)", made when first asked (many errors are caught and dropped); a fixed
    // text on a thread that the interpreter's exit may end, where Python is out of reach.
    const char* what() const noexcept override;
    // Puts the error back as the pending Python error (the Error stays usable).
    void restore() const;
    // True when the error is an instance of the exception type, as `except T:` would catch it:
    // e.matches(py::exc::OSError), or a type (or tuple of types) from a module:
    // e.matches(c.global("requests").attr("exceptions").attr("RequestException")).
    bool matches(const ExcType& type) const;
    bool matches(const Ref& type) const;
    bool matches(PyObject* exc) const;
    const Ref& type() const { return type_; }
    const Ref& value() const { return value_; }
    const Ref& traceback() const { return tb_; }

private:
    Ref type_, value_, tb_;
    mutable std::string message_;
    mutable bool described_ = false;
};

// Python's built-in exception types, named without the C API: py::exc::OSError. Each one is a
// Ref where one is needed (isinstance(v, py::exc::KeyError)), and calling it makes an instance:
// py::exc::OSError(errno_value, text, path).
class ExcType {
public:
    constexpr explicit ExcType(PyObject* const* slot) noexcept : slot_(slot) {}
    PyObject* get() const noexcept { return *slot_; }
    operator Ref() const;
    template <class... A> Ref operator()(A&&... a) const;

private:
    PyObject* const* slot_;
};
namespace exc {
inline constexpr ExcType BaseException{&PyExc_BaseException};
inline constexpr ExcType Exception{&PyExc_Exception};
inline constexpr ExcType ArithmeticError{&PyExc_ArithmeticError};
inline constexpr ExcType AssertionError{&PyExc_AssertionError};
inline constexpr ExcType AttributeError{&PyExc_AttributeError};
inline constexpr ExcType EOFError{&PyExc_EOFError};
inline constexpr ExcType ImportError{&PyExc_ImportError};
inline constexpr ExcType ModuleNotFoundError{&PyExc_ModuleNotFoundError};
inline constexpr ExcType IndexError{&PyExc_IndexError};
inline constexpr ExcType KeyError{&PyExc_KeyError};
inline constexpr ExcType KeyboardInterrupt{&PyExc_KeyboardInterrupt};
inline constexpr ExcType LookupError{&PyExc_LookupError};
inline constexpr ExcType MemoryError{&PyExc_MemoryError};
inline constexpr ExcType NameError{&PyExc_NameError};
inline constexpr ExcType NotImplementedError{&PyExc_NotImplementedError};
inline constexpr ExcType OSError{&PyExc_OSError};
inline constexpr ExcType BlockingIOError{&PyExc_BlockingIOError};
inline constexpr ExcType ChildProcessError{&PyExc_ChildProcessError};
inline constexpr ExcType ConnectionError{&PyExc_ConnectionError};
inline constexpr ExcType BrokenPipeError{&PyExc_BrokenPipeError};
inline constexpr ExcType FileExistsError{&PyExc_FileExistsError};
inline constexpr ExcType FileNotFoundError{&PyExc_FileNotFoundError};
inline constexpr ExcType InterruptedError{&PyExc_InterruptedError};
inline constexpr ExcType IsADirectoryError{&PyExc_IsADirectoryError};
inline constexpr ExcType NotADirectoryError{&PyExc_NotADirectoryError};
inline constexpr ExcType PermissionError{&PyExc_PermissionError};
inline constexpr ExcType TimeoutError{&PyExc_TimeoutError};
inline constexpr ExcType OverflowError{&PyExc_OverflowError};
inline constexpr ExcType RuntimeError{&PyExc_RuntimeError};
inline constexpr ExcType StopIteration{&PyExc_StopIteration};
inline constexpr ExcType SystemError{&PyExc_SystemError};
inline constexpr ExcType SystemExit{&PyExc_SystemExit};
inline constexpr ExcType TypeError{&PyExc_TypeError};
inline constexpr ExcType UnicodeError{&PyExc_UnicodeError};
inline constexpr ExcType UnicodeDecodeError{&PyExc_UnicodeDecodeError};
inline constexpr ExcType UnicodeEncodeError{&PyExc_UnicodeEncodeError};
inline constexpr ExcType ValueError{&PyExc_ValueError};
inline constexpr ExcType ZeroDivisionError{&PyExc_ZeroDivisionError};
}  // namespace exc

[[noreturn]] void throw_pending();                                   // throws Error()
inline Ref detail::name(const char* text) {
    const LiteralName& e = literal_name_entry(text);
    if (text && e.key == text) return Ref::borrow_or_null(e.value);
    return name_slow(text);
}
inline Ref Ref::steal(PyObject* p) {
    if (!p) throw_pending();
    return steal_or_null(p);
}
inline Ref Ref::borrow(PyObject* p) {
    if (!p) throw_pending();
    return borrow_or_null(p);
}
// Raise a new error: py::raise(py::exc::ValueError, "bad value"), or with a type from a module:
// py::raise(c.global("requests").attr("exceptions").attr("ConnectionError"), "...").
[[noreturn]] void raise(const ExcType& type, const std::string& msg);
[[noreturn]] void raise(const Ref& type, const std::string& msg);
[[noreturn]] void raise(PyObject* exc_type, const std::string& msg);
// Python's `raise x`: an exception instance is raised as it is (py::raise(py::exc::OSError(
// err, text, path))), an exception class is called without arguments first.
[[noreturn]] void raise(const Ref& exception);
// Turns the C++ exception being handled into a pending Python error; returns nullptr. Only for
// a catch (...) that has let abi::__forced_unwind pass (see guard).
PyObject* translate_current_exception();
// Runs f and turns C++ exceptions into a pending Python error: for entry points from Python.
// Returns nullptr (PyObject*) on error. The forced unwind that ends a thread re-taking the GIL
// while the interpreter finalises (CPython up to 3.13) passes through untouched: it must reach
// the thread's start, and nothing here may stop it (so no noexcept and no swallowing catch).
template <class F> PyObject* guard(F&& f) {
    try {
        return f();
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return translate_current_exception();
    }
}
// Reports the error and goes on: as an unraisable exception (sys.unraisablehook sees it; by
// default it is printed with its traceback on sys.stderr, after "Exception ignored in: <where>"
// when `where` is given). Nothing keeps its frames alive afterwards, and a SystemExit does not
// end the process. Workers and hand-offs report their errors this way.
void print_error(const Error& e, const Ref& where = Ref());

// Runs a clean-up when the scope ends, on every path (return or exception):
//     auto show_again = py::on_scope_exit([&] { widget.call("show"); });
// When the scope ends normally an error of the clean-up propagates; while an exception is
// already propagating, an error of the clean-up is dropped and that exception goes on.
// dismiss() cancels the clean-up. At interpreter exit, on a thread the interpreter is ending,
// the clean-up does not run (Python is out of reach there).
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)), unwinding_before_(std::uncaught_exceptions()) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() noexcept(false) {
        if (!active_) return;
        if (detail::exiting.load(std::memory_order_relaxed) && !detail::is_finalising_thread()) return;
        if (std::uncaught_exceptions() == unwinding_before_) {
            f_();
            return;
        }
        try {
            f_();
        } catch (const abi::__forced_unwind&) {
            throw;
        } catch (...) {
            // the exception already propagating wins
        }
    }
    void dismiss() noexcept { active_ = false; }

private:
    F f_;
    int unwinding_before_;
    bool active_ = true;
};
template <class F> ScopeExit<F> on_scope_exit(F f) { return ScopeExit<F>(std::move(f)); }

namespace detail {
void close_quietly(const Ref& obj);
template <class F> void run_then_close(const Ref& obj, F& f) {
    try {
        f();
    } catch (const abi::__forced_unwind&) {
        throw;  // Python is out of reach: the file stays for the process's end
    } catch (...) {
        close_quietly(obj);
        throw;
    }
    obj.call("close");
}
}  // namespace detail

// Python's `with contextlib.closing(obj) as f: ...`: runs body(obj), then obj.close() on every
// path, and returns what body returns. When body fails, an error of close() is dropped and
// body's error goes on; otherwise an error of close() propagates. For files and pipes:
//     py::Ref text = py::closing(py::builtin("open")(path), [](const py::Ref& f) { return f.call("read"); });
template <class F> auto closing(const Ref& obj, F&& body) {
    using R = decltype(body(obj));
    if constexpr (std::is_void_v<R>) {
        auto run = [&] { body(obj); };
        detail::run_then_close(obj, run);
    } else {
        std::optional<R> result;
        auto run = [&] { result.emplace(body(obj)); };
        detail::run_then_close(obj, run);
        return std::move(*result);
    }
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------
Ref None();
Ref True();
Ref False();
Ref str(const std::string& s);       // UTF-8 (surrogateescape) to str
Ref str(const char* s);
Ref bytes(const std::string& data);
Ref integer(long long v);
Ref floating(double v);
Ref boolean(bool v);
Ref tuple(const std::vector<Ref>& items);
Ref list(const std::vector<Ref>& items);
Ref dict();
Ref dict(const std::vector<std::pair<std::string, Ref>>& items);

// An integer constant of the code, made once and kept for good, as Python keeps the constants
// of its code: py::constant<-500>() (ints of -5 to 256 are Python's own shared ones anyway).
template <long long V> Ref constant() {
    static PyObject* value = nullptr;
    if (!value) value = PyLong_FromLongLong(V);
    return Ref::borrow(value);
}

inline Ref to_py(const Ref& r) { return r; }
inline Ref to_py(Ref&& r) { return std::move(r); }
inline Ref to_py(bool v) { return boolean(v); }
inline Ref to_py(int v) { return integer(v); }
inline Ref to_py(long v) { return integer(v); }
inline Ref to_py(long long v) { return integer(v); }
inline Ref to_py(unsigned v) { return integer(static_cast<long long>(v)); }
Ref integer_unsigned(unsigned long long v);
inline Ref to_py(unsigned long v) { return integer_unsigned(v); }
inline Ref to_py(unsigned long long v) { return integer_unsigned(v); }
inline Ref to_py(double v) { return floating(v); }
inline Ref to_py(const char* v) { return str(v); }
inline Ref to_py(const std::string& v) { return str(v); }
inline Ref to_py(std::nullptr_t) { return None(); }
template <class T> Ref to_py(const std::vector<T>& v) {
    std::vector<Ref> items;
    items.reserve(v.size());
    for (const auto& x : v) items.push_back(to_py(x));
    return list(items);
}

// Keyword argument for calls: obj(1, kw("cached", true))
struct Kw {
    const char* name;
    Ref value;
};
template <class T> Kw kw(const char* name, T&& v) { return Kw{name, to_py(std::forward<T>(v))}; }
// *args and **kwargs passed through in a call: fn(star(args), star_star(kwargs)). Any iterable
// and any mapping (keys(), items by key) will do; anything else raises TypeError, as in Python.
struct Star {
    Ref iterable;
};
struct StarStar {
    Ref mapping;
};
inline Star star(const Ref& iterable) { return Star{iterable}; }
inline StarStar star_star(const Ref& mapping) { return StarStar{mapping}; }
namespace detail {
// The arguments of one call, as collected from obj(...) and obj.call("m", ...).
struct CallArgs {
    std::vector<Ref> pos;
    std::vector<Kw> kws;
    std::vector<Ref> mappings;  // passed with star_star, merged into the keywords
};
}  // namespace detail

// A bound of Ref::slice: an integer of any type, a Ref, or nullptr (None, an open end).
class SliceBound {
public:
    SliceBound(std::nullptr_t = nullptr) {}
    SliceBound(const Ref& v) : value_(v) {}
    template <class I, detail::if_integer<I> = 0> SliceBound(I v) : value_(to_py(v)) {}
    const Ref& value() const { return value_; }  // null for None

private:
    Ref value_;
};

// The iterator of a range-for over a Ref (see Ref::begin).
class Iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Ref;
    using difference_type = std::ptrdiff_t;
    using pointer = const Ref*;
    using reference = const Ref&;
    Iterator() = default;  // the end
    explicit Iterator(Ref iterator);
    const Ref& operator*() const { return current_; }
    const Ref* operator->() const { return &current_; }
    Iterator& operator++();
    bool operator==(const Iterator& o) const { return !current_ == !o.current_; }
    bool operator!=(const Iterator& o) const { return !(*this == o); }

private:
    Ref iterator_, current_;
};

// "a, b = value": the items of an iterable, exactly N of them, else ValueError as Python's
// ("not enough values to unpack (expected 2, got 1)", "too many values to unpack (expected 2)").
//     auto [folder, name] = py::unpack<2>(path.call("rsplit", "/", 1));
std::vector<Ref> unpack_exactly(const Ref& iterable, size_t n);
template <size_t N> std::array<Ref, N> unpack(const Ref& iterable) {
    std::vector<Ref> items = unpack_exactly(iterable, N);
    std::array<Ref, N> out;
    for (size_t i = 0; i < N; ++i) out[i] = std::move(items[i]);
    return out;
}

// Python's operators. Either side may be a C++ value (converted with to_py), the other a Ref:
// text + "x", n * 2, 100 - n. Errors (TypeError, ZeroDivisionError...) are thrown as Error.
// a / b is true division (3 / 2 == 1.5), a % b Python's modulo (the sign of b; also str % args).
Ref operator+(const Ref& a, const Ref& b);
Ref operator-(const Ref& a, const Ref& b);
Ref operator*(const Ref& a, const Ref& b);
Ref operator/(const Ref& a, const Ref& b);
Ref operator%(const Ref& a, const Ref& b);
Ref operator-(const Ref& a);
Ref floor_div(const Ref& a, const Ref& b);                  // a // b
Ref pow(const Ref& a, const Ref& b);                        // a ** b
Ref pow(const Ref& a, const Ref& b, const Ref& modulus);    // pow(a, b, modulus)
// a += b and the others, as Python's augmented assignment: a list is extended in place (other
// references to it see the change); a str or number gives a new object.
Ref& operator+=(Ref& a, const Ref& b);
Ref& operator-=(Ref& a, const Ref& b);
Ref& operator*=(Ref& a, const Ref& b);
Ref& operator/=(Ref& a, const Ref& b);
Ref& operator%=(Ref& a, const Ref& b);
// Comparisons answer as bool(a == b) and so on, like an if in Python. Identity is a.is(b).
bool operator==(const Ref& a, const Ref& b);
bool operator!=(const Ref& a, const Ref& b);
bool operator<(const Ref& a, const Ref& b);
bool operator<=(const Ref& a, const Ref& b);
bool operator>(const Ref& a, const Ref& b);
bool operator>=(const Ref& a, const Ref& b);
// Against nullptr these would compare with None: test a null reference with !ref instead.
bool operator==(const Ref&, std::nullptr_t) = delete;
bool operator!=(const Ref&, std::nullptr_t) = delete;

// Python's a + b (texts, lists, numbers...); the same as a + b.
Ref add(const Ref& a, const Ref& b);
// Bytes as text: decoded as UTF-8, undecodable bytes replaced (U+FFFD).
Ref decode_utf8_lossy(const std::string& data);
// Python's text.endswith(suffix), text.rstrip(chars) and text.split(sep)[-1], with the same
// results and errors. On a str (the exact type, with str arguments) they are worked out here,
// without the method calls; on anything else (a str subclass, bytes, None...) the methods are
// called as Python would.
bool endswith(const Ref& text, const char* suffix);
Ref rstrip(const Ref& text, const Ref& chars);
Ref split_last(const Ref& text, const char* sep);

// Comparisons with Python semantics
bool eq(const Ref& a, const Ref& b);      // a == b, the same as operator==
bool isinstance(const Ref& obj, const Ref& type);  // type may be a tuple of types

// ---------------------------------------------------------------------------------------------
// Modules, imports, builtins, console
// ---------------------------------------------------------------------------------------------
// The module a.b.c, for the layer's own use: through the import machinery itself, never a
// replaced builtins.__import__ (the Python module makes no such import statement).
Ref import(const char* name);
// "from <module> import <names...>" in a function (locals None) with level (0 absolute,
// 1 = ".", 2 = "..") resolved against the package of `globals` (a module dict). Returns the
// objects in the order of `names`. A missing name is taken from sys.modules or raises
// ImportError as Python's statement does.
std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level = 0);
// Binds "from <module> import a as b, ..." into globals: pairs of (name, bound-as).
void from_import_into(const Ref& globals, const char* module,
                      const std::vector<std::pair<std::string, std::string>>& names, int level = 0);
// "from <module> import *" into globals (__all__, else the public names).
void star_import_into(const Ref& globals, const char* module, int level = 0);
// Import statements at module level (the module's globals are their locals) run one after the
// other into the module's globals, each as the functions above run it. A module imported already is read from sys.modules once for all of them, for
// as long as none of them has gone through the import machinery (which runs Python code).
class ImportStatements {
public:
    explicit ImportStatements(Ref globals) : globals_(std::move(globals)) {}
    // import <module>: what __import__ returns (for a.b, the package a) bound under its top name
    void import_module(const char* module);
    // from <module> import <names> at `level`; each name is "x" or "x as y"
    void from_import(const char* module, const char* const* names, size_t count, int level);
    // from <module> import *
    void star_import(const char* module, int level);

private:
    Ref loaded(const std::string& absolute);  // null: the statement takes the full import
    void forget() { hook_checked_ = false, modules_.clear(); }
    Ref globals_;
    bool hook_checked_ = false, own_hook_ = false;
    std::vector<std::pair<std::string, Ref>> modules_;  // absolute name, module
};
Ref builtin(const char* name);                       // builtins.<name>; NameError when missing
// print(*args, **kw) through builtins.print (so redirections of sys.stdout are honoured).
template <class... A> void print(A&&... a) { builtin("print")(std::forward<A>(a)...); }
// Python's shlex.quote
std::string shell_quote(const std::string& s);
// The whole content of a file read through Python's open(path, mode) in one go; the file is
// closed again at once, also when the read fails. "r" gives a str, "rb" bytes.
Ref read_file(const Ref& path, const char* mode = "r");

// ---------------------------------------------------------------------------------------------
// Functions and classes
// ---------------------------------------------------------------------------------------------
// The bound arguments of one call: the parameters in signature order (self first for methods),
// then keyword-only parameters, then the *args tuple and the **kwargs dict when the signature has
// them. `globals` is the defining module's dict: module-level values are read from it when used.
class Call {
public:
    // `names` is a tuple of the parameter names in the same order (null: access by index only).
    Call(std::vector<Ref> args, Ref globals, Ref names = Ref());
    // `n` empty arguments, filled in place by the caller (the layer's own binder): up to
    // kInlineArguments of them are kept in the object itself, with no allocation.
    Call(size_t n, Ref globals, Ref names);
    Call(const Call& o);
    Call& operator=(const Call& o);
    Ref& operator[](size_t i) { return at(i); }
    const Ref& operator[](size_t i) const { return const_cast<Call*>(this)->at(i); }
    // The argument bound to the parameter of that name: c.arg("path"), c.arg("kwargs").
    // TypeError when the signature has no such parameter.
    const Ref& arg(const char* name) const;
    size_t size() const { return size_; }
    Ref* data() { return data_; }
    const Ref& globals() const { return globals_; }
    // Module-level name, then builtins; NameError like Python when neither has it.
    Ref global(const char* name) const;
    // The module's own binding of the name, or a null Ref when it has none (builtins are not
    // looked at): for "the module has its own binding, else ..." (host names a module may
    // bind itself, or settings it may lack).
    Ref find_global(const char* name) const;
    // The module's own binding of the name, or `fallback`.
    Ref global_or(const char* name, const Ref& fallback) const;
    void set_global(const char* name, const Ref& v) const;

    static constexpr size_t kInlineArguments = 8;

private:
    Ref& at(size_t i) {
        if (i >= size_) throw std::out_of_range("Call: no argument " + std::to_string(i));
        return data_[i];
    }
    void take(const Call& o);
    std::array<Ref, kInlineArguments> inline_;
    std::vector<Ref> heap_;
    Ref* data_ = nullptr;
    size_t size_ = 0;
    Ref globals_;
    Ref names_;
};
using Body = std::function<Ref(Call&)>;
// A body that is a plain function (most are): kept as it is, without a std::function.
using PlainBody = Ref (*)(Call&);

// A function object made from a C++ body. `signature` is a Python parameter list, e.g.
// "self, rows=1, text_in_rows=[], height=60"; defaults are evaluated once, in `globals`.
// The object binds like a Python function (obj.method gives a bound method), carries
// __name__, __qualname__, __module__, __doc__, __defaults__ and __signature__. What `body`
// captures is held until the function is freed, out of the cyclic collector's sight: a body
// captures nothing that leads back to its function.
Ref def(const Ref& globals, const std::string& name, const std::string& signature, Body body,
        const std::string& qualname = "");

// Python's private-name mangling: mangle("ZELmain", "__onClose") == "_ZELmain__onClose".
std::string mangle(const std::string& class_name, const std::string& name);

// Fills a module at its set-up, like ClassBuilder fills a class: each def or attr is bound in
// the module's namespace at once (so a later signature's defaults can use it).
//     py::ModuleBuilder m(module);   // the module, or its __dict__
//     m.def("findres", "str, res", findres).attr("version", py::str("1.0"));
class ModuleBuilder {
public:
    explicit ModuleBuilder(const Ref& module_or_globals);
    ModuleBuilder& def(const std::string& name, const std::string& signature, Body body);
    ModuleBuilder& def(const char* name, const char* signature, PlainBody body);
    ModuleBuilder& attr(const std::string& name, const Ref& value);
    const Ref& globals() const { return globals_; }

private:
    Ref globals_;
};

// Builds a class as a class statement does: the namespace is made first (the metaclass's
// __prepare__), each def or attr binds into it at once, in order, and build() calls the
// metaclass (the most derived of the bases' types) with name, bases and namespace.
class ClassBuilder {
public:
    ClassBuilder(Ref globals, std::string name, std::vector<Ref> bases);
    // A method; a private name ("__x") is stored mangled, as Python would.
    ClassBuilder& def(const std::string& name, const std::string& signature, Body body);
    ClassBuilder& def(const char* name, const char* signature, PlainBody body);
    ClassBuilder& staticmethod(const std::string& name, const std::string& signature, Body body);
    ClassBuilder& attr(const std::string& name, const Ref& value);
    Ref build();
    const std::string& name() const { return name_; }

private:
    ClassBuilder& add_method(std::string name, std::string_view signature, PlainBody plain, Body* body);
    Ref globals_;
    std::string name_;
    std::vector<Ref> bases_;
    Ref owner_;  // the class's name as a str, shared by its methods' qualified names
    Ref meta_;   // the metaclass
    Ref ns_;     // the namespace being filled
};

// ---------------------------------------------------------------------------------------------
// GIL and threads
// ---------------------------------------------------------------------------------------------
namespace detail {
// Takes the GIL back after a ReleaseGil. Once the interpreter runs its exit functions, a thread
// other than the finalising one is parked here for good instead (as CPython does itself from
// 3.14): re-taking the GIL then would end it with a forced unwind through C++ frames.
void restore_thread(PyThreadState* state) noexcept;
}  // namespace detail

// Releases the GIL for the lifetime of the object (blocking waits: sleep, child process, network).
// Code in its scope must not touch Python. At interpreter exit, a worker thread waiting here
// never comes back (see detail::restore_thread); the process ends around it.
class ReleaseGil {
public:
    ReleaseGil() : state_(PyEval_SaveThread()) {}
    ~ReleaseGil() { detail::restore_thread(state_); }
    ReleaseGil(const ReleaseGil&) = delete;
    ReleaseGil& operator=(const ReleaseGil&) = delete;

private:
    PyThreadState* state_;
};

// Sleeps with the GIL released.
void sleep_seconds(double seconds);

// Result of a child process run through the shell.
struct ProcessResult {
    int status = -1;        // exit status (128 + signal when killed by a signal), -1 when not started
    std::string out;        // standard output bytes
    std::string err;        // error output bytes
};
// Runs `sh -c command`, reading standard output and error together until both end (no
// deadlock on large outputs), with the GIL released while it waits. Standard input is inherited.
// A command holding a NUL raises ValueError("embedded null byte"), as subprocess does.
ProcessResult run_shell(const std::string& command);

// Starts a worker thread (Python's threading.Thread, so it is named and visible to Python)
// running `body` with the GIL held; `name` may be empty for Python's default name. An error
// that ends the body is reported as unraisable (see print_error), naming the thread. Work the
// worker wants done on the interface thread goes through post_to_ui. Returns the Thread object.
// Must be called on the interface thread.
Ref start_worker(const Ref& globals, const std::string& name, Body body);
// Hands a call to the interface thread: callable(*args) runs there soon, from a host timer.
// Safe from any thread holding the GIL. An error raised by the call is reported as unraisable
// (see print_error), naming the callable, and the next call runs.
// The timer runs while workers started by start_worker live (and when this is called on the
// interface thread); a thread started some other way must not rely on it being started.
void post_to_ui(const Ref& callable, std::vector<Ref> args = {});
// The same for C++ work: py::post_to_ui([self] { self.call("doRefresh"); }). What it captures
// is released on the interface thread, with the GIL. Its errors are reported as unraisable,
// naming the hand-off ("drain_ui_queue").
void post_to_ui(std::function<void()> work);

// ---------------------------------------------------------------------------------------------
// Module definition
// ---------------------------------------------------------------------------------------------
// Defines PyInit_<name> with multi-phase initialisation: `setup(module)` runs from the
// Py_mod_exec slot, when __name__, __package__ and __file__ are already set.
using ModuleSetup = void (*)(const Ref& module);
int run_module_exec(PyObject* module, ModuleSetup setup);
namespace detail {
// Registers, once, the exit function that lets worker threads be parked (restore_thread).
void watch_interpreter_exit();
// Takes the thread setting a module up for the interface thread until a worker is started (the
// host imports its plug-ins on its main loop's thread): a hand-off made there starts the timer.
void note_interface_thread();
}  // namespace detail

#define PYGLUE_MODULE(NAME, SETUP)                                                               \
    static int pyglue_exec_##NAME(PyObject* m) { return ::py::run_module_exec(m, SETUP); }      \
    static PyModuleDef_Slot pyglue_slots_##NAME[] = {                                            \
        {Py_mod_exec, reinterpret_cast<void*>(pyglue_exec_##NAME)}, {0, nullptr}};               \
    static PyModuleDef pyglue_def_##NAME = {PyModuleDef_HEAD_INIT, #NAME, nullptr, 0, nullptr,   \
                                            pyglue_slots_##NAME, nullptr, nullptr, nullptr};     \
    extern "C" PyMODINIT_FUNC PyInit_##NAME(void) { return PyModuleDef_Init(&pyglue_def_##NAME); }

// ---------------------------------------------------------------------------------------------
// Template implementations
// ---------------------------------------------------------------------------------------------
namespace detail {
template <class T>
using if_plain_arg = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Kw> && !std::is_same_v<std::decay_t<T>, Star> &&
                                          !std::is_same_v<std::decay_t<T>, StarStar>,
                                      int>;
inline void add_arg(CallArgs& a, const Kw& k) { a.kws.push_back(k); }
inline void add_arg(CallArgs& a, Kw&& k) { a.kws.push_back(std::move(k)); }
void add_arg(CallArgs& a, const Star& s);
inline void add_arg(CallArgs& a, const StarStar& s) { a.mappings.push_back(s.mapping); }
template <class T, if_plain_arg<T> = 0> void add_arg(CallArgs& a, T&& v) { a.pos.push_back(to_py(std::forward<T>(v))); }
template <class... A> CallArgs collect(A&&... a) {
    CallArgs args;
    (add_arg(args, std::forward<A>(a)), ...);
    return args;
}
// The index as a Python int, never narrowed.
template <class I> Ref index_value(I i) {
    if constexpr (std::is_signed_v<I>)
        return integer(static_cast<long long>(i));
    else
        return integer_unsigned(static_cast<unsigned long long>(i));
}
// A C++ value on one side of an operator (not a Ref, not nullptr).
template <class T>
using if_operand = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Ref> && !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
                                        !std::is_same_v<std::decay_t<T>, ExcType>,
                                    decltype(to_py(std::declval<const T&>()), 0)>;
}  // namespace detail

namespace detail {
template <class... A>
inline constexpr bool all_plain_v = ((!std::is_same_v<std::decay_t<A>, Kw> && !std::is_same_v<std::decay_t<A>, Star> &&
                                      !std::is_same_v<std::decay_t<A>, StarStar>) && ...);
}  // namespace detail
// Positional arguments only: converted into a fixed array, no argument list is built.
template <class... A> Ref Ref::operator()(A&&... a) const {
    if constexpr (detail::all_plain_v<A...>) {
        const std::array<Ref, sizeof...(A)> args{to_py(std::forward<A>(a))...};
        return call_positional(args.data(), args.size());
    } else {
        return call_args(detail::collect(std::forward<A>(a)...));
    }
}
template <class... A> Ref Ref::call(const char* method, A&&... a) const {
    if constexpr (detail::all_plain_v<A...>) {
        const std::array<Ref, sizeof...(A)> args{to_py(std::forward<A>(a))...};
        return call_method_positional(method, args.data(), args.size());
    } else {
        return call_method(method, detail::collect(std::forward<A>(a)...));
    }
}
template <class I, detail::if_integer<I>> Ref Ref::item(I index) const { return item(detail::index_value(index)); }
template <class I, detail::if_integer<I>> void Ref::set_item(I index, const Ref& v) const {
    set_item(detail::index_value(index), v);
}
template <class... A> Ref ExcType::operator()(A&&... a) const { return Ref(*this)(std::forward<A>(a)...); }

#define PYGLUE_MIXED_OPERATOR(RESULT, OP)                                                                    \
    template <class T, detail::if_operand<T> = 0> RESULT operator OP(const Ref& a, const T& b) { return a OP to_py(b); } \
    template <class T, detail::if_operand<T> = 0> RESULT operator OP(const T& a, const Ref& b) { return to_py(a) OP b; }
PYGLUE_MIXED_OPERATOR(Ref, +)
PYGLUE_MIXED_OPERATOR(Ref, -)
PYGLUE_MIXED_OPERATOR(Ref, *)
PYGLUE_MIXED_OPERATOR(Ref, /)
PYGLUE_MIXED_OPERATOR(Ref, %)
// obj == "text" and obj == 0 on a str or an int (the exact types) compare the values here,
// without making the other operand; anything else compares through Python.
namespace detail {
// 1 equal, 0 not, -1 not worked out here (the caller compares through Python).
int fast_equals_text(const Ref& a, const char* b) noexcept;
int fast_equals_integer(const Ref& a, long long b) noexcept;
template <class T> int fast_equals(const Ref& a, const T& b) noexcept {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return fast_equals_text(a, b);
    } else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && sizeof(D) <= sizeof(long long)) {
        if constexpr (std::is_unsigned_v<D> && sizeof(D) == sizeof(long long)) {
            if (b > static_cast<D>(std::numeric_limits<long long>::max())) return -1;
        }
        return fast_equals_integer(a, static_cast<long long>(b));
    } else {
        return -1;
    }
}
}  // namespace detail
template <class T, detail::if_operand<T> = 0> bool operator==(const Ref& a, const T& b) {
    const int r = detail::fast_equals<std::decay_t<const T&>>(a, b);
    return r >= 0 ? r == 1 : a == to_py(b);
}
template <class T, detail::if_operand<T> = 0> bool operator!=(const Ref& a, const T& b) {
    const int r = detail::fast_equals<std::decay_t<const T&>>(a, b);
    return r >= 0 ? r == 0 : a != to_py(b);
}
template <class T, detail::if_operand<T> = 0> bool operator==(const T& a, const Ref& b) { return to_py(a) == b; }
template <class T, detail::if_operand<T> = 0> bool operator!=(const T& a, const Ref& b) { return to_py(a) != b; }
PYGLUE_MIXED_OPERATOR(bool, <)
PYGLUE_MIXED_OPERATOR(bool, <=)
PYGLUE_MIXED_OPERATOR(bool, >)
PYGLUE_MIXED_OPERATOR(bool, >=)
#undef PYGLUE_MIXED_OPERATOR
template <class T, detail::if_operand<T> = 0> Ref& operator+=(Ref& a, const T& b) { return a += to_py(b); }
template <class T, detail::if_operand<T> = 0> Ref& operator-=(Ref& a, const T& b) { return a -= to_py(b); }
template <class T, detail::if_operand<T> = 0> Ref& operator*=(Ref& a, const T& b) { return a *= to_py(b); }
template <class T, detail::if_operand<T> = 0> Ref& operator/=(Ref& a, const T& b) { return a /= to_py(b); }
template <class T, detail::if_operand<T> = 0> Ref& operator%=(Ref& a, const T& b) { return a %= to_py(b); }
template <class T, detail::if_operand<T> = 0> Ref floor_div(const Ref& a, const T& b) { return floor_div(a, to_py(b)); }
template <class T, detail::if_operand<T> = 0> Ref pow(const Ref& a, const T& b) { return pow(a, to_py(b)); }

}  // namespace py
