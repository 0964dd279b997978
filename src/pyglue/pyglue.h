// pyglue: a small C++ layer over the CPython stable ABI (Py_LIMITED_API 0x030B0000).
//
// What it gives the modules:
//   - Ref: an owned reference (copy = incref, destruction = decref).
//   - Error: a Python exception caught in C++ (type, value and traceback kept); every entry
//     point from Python turns it back into the same Python error.
//   - Calls with positional and keyword arguments: obj(a, b, kw("name", v)), obj.call("m", ...).
//   - Conversions between C++ values and Python objects (to_py, as_text, as_long, ...).
//   - Functions and classes: def()/ClassBuilder make C++ bodies callable like Python functions:
//     they bind as methods, take keywords, and have defaults evaluated by Python from a
//     signature text ("self, n, pow=0, b=1024"), so shared mutable defaults behave as in Python.
//   - GIL helpers, worker threads (threading.Thread with a C++ body) and a thread-safe
//     hand-off of work to the interface thread.
//
// Every function here must be called with the GIL held unless stated otherwise.
#pragma once

#ifndef Py_LIMITED_API
#error "pyglue is built against the stable ABI: define Py_LIMITED_API"
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace py {

class Ref;
struct Kw;

namespace detail {
// Set once the interpreter runs its exit functions. From then on a thread other than the one
// finalising Python may be ended at any re-take of the GIL (a forced unwind up to CPython 3.13),
// so the layer's destructors leave Python alone on such threads (see threads.cpp).
extern std::atomic<bool> exiting;
bool is_finalising_thread() noexcept;
inline void decref(PyObject* p) noexcept {
    if (!exiting.load(std::memory_order_relaxed) || is_finalising_thread()) Py_DECREF(p);
}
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
    Ref& operator=(const Ref& o) noexcept;
    Ref& operator=(Ref&& o) noexcept;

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

    // Attributes
    Ref attr(const char* name) const;
    Ref attr(const std::string& name) const { return attr(name.c_str()); }
    Ref attr_or(const char* name, const Ref& fallback) const;  // fallback on AttributeError
    bool has_attr(const char* name) const;
    void set_attr(const char* name, const Ref& v) const;
    void del_attr(const char* name) const;

    // Items (screens keep their widgets as items: self["list_left"])
    Ref item(const Ref& key) const;
    Ref item(const char* key) const;
    Ref item(Py_ssize_t index) const;
    void set_item(const Ref& key, const Ref& v) const;
    void set_item(const char* key, const Ref& v) const;
    bool contains(const Ref& v) const;        // v in obj
    Py_ssize_t len() const;
    std::vector<Ref> to_vector() const;       // list(obj)

    // Calls: positional arguments and kw("name", value) arguments in any order.
    template <class... A> Ref operator()(A&&... a) const;
    template <class... A> Ref call(const char* method, A&&... a) const;
    Ref call_with(const std::vector<Ref>& args, const std::vector<Kw>& kws) const;

    // Conversions
    std::string str() const;                  // str(obj), as UTF-8 (surrogates escaped)
    std::string repr() const;                 // repr(obj)
    std::string as_text() const;              // obj must be a str; UTF-8 with surrogateescape
    std::string as_bytes() const;             // obj must be bytes
    long long as_long() const;                // int(obj) for ints/bools; TypeError otherwise
    double as_double() const;                 // float(obj)
    bool is_str() const;
    bool is_int() const;
    bool is_bytes() const;

private:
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
    // "ExcType: str(value)", made when first asked (many errors are caught and dropped).
    const char* what() const noexcept override;
    // Puts the error back as the pending Python error (the Error stays usable).
    void restore() const;
    // True when the error is an instance of exc (e.g. PyExc_OSError).
    bool matches(PyObject* exc) const;
    const Ref& type() const { return type_; }
    const Ref& value() const { return value_; }
    const Ref& traceback() const { return tb_; }

private:
    Ref type_, value_, tb_;
    mutable std::string message_;
    mutable bool described_ = false;
};

[[noreturn]] void throw_pending();                                   // throws Error()
[[noreturn]] void raise(PyObject* exc_type, const std::string& msg); // throws a new error
// Turns the C++ exception being handled into a pending Python error; returns nullptr. Only for
// a catch (...) that has let abi::__forced_unwind pass (see guard).
PyObject* translate_current_exception() noexcept;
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
void print_error(const Error& e, const Ref& where = Ref()) noexcept;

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

// Python's a + b (texts, lists, numbers...).
Ref add(const Ref& a, const Ref& b);
// Bytes as text: decoded as UTF-8, undecodable bytes replaced (U+FFFD).
Ref decode_utf8_lossy(const std::string& data);

// Comparisons with Python semantics
bool eq(const Ref& a, const Ref& b);      // a == b
bool isinstance(const Ref& obj, const Ref& type);

// ---------------------------------------------------------------------------------------------
// Modules, imports, builtins, console
// ---------------------------------------------------------------------------------------------
Ref import(const char* name);                        // import a.b.c (returns a.b.c)
// "from <module> import <names...>" with level (0 absolute, 1 = ".", 2 = "..") resolved against
// the package of `globals` (a module dict). Returns the objects in the order of `names`.
// A missing name raises ImportError("cannot import name ...") as Python does.
std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level = 0);
// Binds "from <module> import a as b, ..." into globals: pairs of (name, bound-as).
void from_import_into(const Ref& globals, const char* module,
                      const std::vector<std::pair<std::string, std::string>>& names, int level = 0);
// "from <module> import *" into globals (__all__, else the public names).
void star_import_into(const Ref& globals, const char* module, int level = 0);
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
    Call(std::vector<Ref> args, Ref globals) : args_(std::move(args)), globals_(std::move(globals)) {}
    Ref& operator[](size_t i) { return args_.at(i); }
    const Ref& operator[](size_t i) const { return args_.at(i); }
    size_t size() const { return args_.size(); }
    const Ref& globals() const { return globals_; }
    // Module-level name, then builtins; NameError like Python when neither has it.
    Ref global(const char* name) const;
    void set_global(const char* name, const Ref& v) const;

private:
    std::vector<Ref> args_;
    Ref globals_;
};
using Body = std::function<Ref(Call&)>;

// A function object made from a C++ body. `signature` is a Python parameter list, e.g.
// "self, rows=1, text_in_rows=[], height=60"; defaults are evaluated once, in `globals`.
// The object binds like a Python function (obj.method gives a bound method), carries
// __name__, __qualname__, __module__, __doc__, __defaults__ and __signature__.
Ref def(const Ref& globals, const std::string& name, const std::string& signature, Body body,
        const std::string& qualname = "");

// Python's private-name mangling: mangle("ZELmain", "__onClose") == "_ZELmain__onClose".
std::string mangle(const std::string& class_name, const std::string& name);

// Builds a class as type(name, bases, namespace) would, keeping the order of definitions.
class ClassBuilder {
public:
    ClassBuilder(Ref globals, std::string name, std::vector<Ref> bases);
    // A method; a private name ("__x") is stored mangled, as Python would.
    ClassBuilder& def(const std::string& name, const std::string& signature, Body body);
    ClassBuilder& staticmethod(const std::string& name, const std::string& signature, Body body);
    ClassBuilder& attr(const std::string& name, const Ref& value);
    Ref build();
    const std::string& name() const { return name_; }

private:
    Ref globals_;
    std::string name_;
    std::vector<Ref> bases_;
    std::vector<std::pair<std::string, Ref>> ns_;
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
inline void collect(std::vector<Ref>&, std::vector<Kw>&) {}
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, Kw&& k, Rest&&... rest);
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, Kw& k, Rest&&... rest);
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, const Kw& k, Rest&&... rest);
template <class T, class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, T&& v, Rest&&... rest) {
    pos.push_back(to_py(std::forward<T>(v)));
    collect(pos, kws, std::forward<Rest>(rest)...);
}
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, Kw&& k, Rest&&... rest) {
    kws.push_back(std::move(k));
    collect(pos, kws, std::forward<Rest>(rest)...);
}
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, Kw& k, Rest&&... rest) {
    kws.push_back(k);
    collect(pos, kws, std::forward<Rest>(rest)...);
}
template <class... Rest> void collect(std::vector<Ref>& pos, std::vector<Kw>& kws, const Kw& k, Rest&&... rest) {
    kws.push_back(k);
    collect(pos, kws, std::forward<Rest>(rest)...);
}
}  // namespace detail

template <class... A> Ref Ref::operator()(A&&... a) const {
    std::vector<Ref> pos;
    std::vector<Kw> kws;
    detail::collect(pos, kws, std::forward<A>(a)...);
    return call_with(pos, kws);
}
template <class... A> Ref Ref::call(const char* method, A&&... a) const {
    return attr(method)(std::forward<A>(a)...);
}

}  // namespace py
