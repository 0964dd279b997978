// Owned references, errors, conversions, calls and imports.
#include "pyglue.h"

#include <cctype>
#include <new>
#include <stdexcept>

namespace py {

// ------------------------------------------------------------------------------------ Ref
Ref& Ref::operator=(const Ref& o) noexcept {
    if (this != &o) {
        PyObject* old = p_;
        p_ = o.p_;
        Py_XINCREF(p_);
        if (old) detail::decref(old);
    }
    return *this;
}

Ref& Ref::operator=(Ref&& o) noexcept {
    if (this != &o) {
        PyObject* old = p_;
        p_ = o.p_;
        o.p_ = nullptr;
        if (old) detail::decref(old);
    }
    return *this;
}

Ref Ref::steal(PyObject* p) {
    if (!p) throw_pending();
    return steal_or_null(p);
}

Ref Ref::borrow(PyObject* p) {
    if (!p) throw_pending();
    return borrow_or_null(p);
}

bool Ref::truthy() const {
    int r = PyObject_IsTrue(p_);
    if (r < 0) throw_pending();
    return r == 1;
}

Ref Ref::attr(const char* name) const { return steal(PyObject_GetAttrString(p_, name)); }

Ref Ref::attr_or(const char* name, const Ref& fallback) const {
    PyObject* r = PyObject_GetAttrString(p_, name);
    if (r) return steal_or_null(r);
    if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
        return fallback;
    }
    throw_pending();
}

bool Ref::has_attr(const char* name) const {
    PyObject* r = PyObject_GetAttrString(p_, name);
    if (r) {
        Py_DECREF(r);
        return true;
    }
    if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
        return false;
    }
    throw_pending();
}

void Ref::set_attr(const char* name, const Ref& v) const {
    // A null value would delete the attribute.
    if (!v) raise(PyExc_SystemError, std::string("null reference as the value of attribute '") + name + "'");
    if (PyObject_SetAttrString(p_, name, v.get()) < 0) throw_pending();
}

void Ref::del_attr(const char* name) const {
    if (PyObject_SetAttrString(p_, name, nullptr) < 0) throw_pending();
}

Ref Ref::item(const Ref& key) const { return steal(PyObject_GetItem(p_, key.get())); }
Ref Ref::item(const char* key) const { return item(py::str(key)); }
Ref Ref::item(Py_ssize_t index) const { return item(integer(index)); }

void Ref::set_item(const Ref& key, const Ref& v) const {
    if (PyObject_SetItem(p_, key.get(), v.get()) < 0) throw_pending();
}
void Ref::set_item(const char* key, const Ref& v) const { set_item(py::str(key), v); }


bool Ref::contains(const Ref& v) const {
    int r = PySequence_Contains(p_, v.get());
    if (r < 0) throw_pending();
    return r == 1;
}

Py_ssize_t Ref::len() const {
    Py_ssize_t n = PyObject_Size(p_);
    if (n < 0) throw_pending();
    return n;
}

std::vector<Ref> Ref::to_vector() const {
    std::vector<Ref> out;
    Ref it = steal(PyObject_GetIter(p_));
    while (PyObject* x = PyIter_Next(it.get())) out.push_back(steal_or_null(x));
    if (PyErr_Occurred()) throw_pending();
    return out;
}

Ref Ref::call_with(const std::vector<Ref>& args, const std::vector<Kw>& kws) const {
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i]) raise(PyExc_SystemError, "null reference as argument " + std::to_string(i + 1) + " of a call");
    }
    Ref t = tuple(args);
    Ref d;
    if (!kws.empty()) {
        d = dict();
        for (const auto& k : kws) {
            if (!k.value)
                raise(PyExc_SystemError, std::string("null reference as keyword argument '") + k.name + "' of a call");
            d.set_item(k.name, k.value);
        }
    }
    return steal(PyObject_Call(p_, t.get(), d.get()));
}

static std::string utf8_of_str(PyObject* s) {
    Ref b = Ref::steal(PyUnicode_AsEncodedString(s, "utf-8", "surrogateescape"));
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(b.get(), &data, &n) < 0) throw_pending();
    return std::string(data, static_cast<size_t>(n));
}

std::string Ref::str() const {
    Ref s = steal(PyObject_Str(p_));
    return utf8_of_str(s.get());
}

std::string Ref::repr() const {
    Ref s = steal(PyObject_Repr(p_));
    return utf8_of_str(s.get());
}

std::string Ref::as_text() const {
    if (!PyUnicode_Check(p_)) raise(PyExc_TypeError, "expected str, got " + Ref::steal(PyObject_Type(p_)).attr("__name__").str());
    return utf8_of_str(p_);
}

std::string Ref::as_bytes() const {
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(p_, &data, &n) < 0) throw_pending();
    return std::string(data, static_cast<size_t>(n));
}

long long Ref::as_long() const {
    if (!PyLong_Check(p_)) raise(PyExc_TypeError, "expected int");
    long long v = PyLong_AsLongLong(p_);
    if (v == -1 && PyErr_Occurred()) throw_pending();
    return v;
}

double Ref::as_double() const {
    double v = PyFloat_AsDouble(p_);
    if (v == -1.0 && PyErr_Occurred()) throw_pending();
    return v;
}

bool Ref::is_str() const { return p_ && PyUnicode_Check(p_); }
bool Ref::is_int() const { return p_ && PyLong_Check(p_); }
bool Ref::is_bytes() const { return p_ && PyBytes_Check(p_); }

// ------------------------------------------------------------------------------------ Errors
static std::string describe(const Ref& type, const Ref& value) {
    std::string m;
    try {
        if (type) m = type.attr("__name__").str();
        if (value && !value.is_none()) {
            std::string v = value.str();
            if (!v.empty()) m += ": " + v;
        }
    } catch (const Error&) {
        m = "Python error";
    }
    return m;
}

const char* Error::what() const noexcept {
    if (!described_) {
        try {
            message_ = describe(type_, value_);
        } catch (const std::exception&) {
            return "Python error";
        }
        described_ = true;
    }
    return message_.c_str();
}

Error::Error() {
    PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
    PyErr_Fetch(&t, &v, &tb);
    if (!t) {
        t = PyExc_SystemError;
        Py_INCREF(t);
        v = PyUnicode_FromString("error return without exception set");
    }
    PyErr_NormalizeException(&t, &v, &tb);
    if (tb && v) PyException_SetTraceback(v, tb);
    type_ = Ref::steal_or_null(t);
    value_ = Ref::steal_or_null(v);
    tb_ = Ref::steal_or_null(tb);
}

Error::Error(Ref type, Ref value, Ref traceback)
    : type_(std::move(type)), value_(std::move(value)), tb_(std::move(traceback)) {}

void Error::restore() const {
    PyErr_Restore(type_.new_ref(), value_.new_ref(), tb_.new_ref());
}

bool Error::matches(PyObject* exc) const {
    return type_ && PyErr_GivenExceptionMatches(type_.get(), exc);
}

void throw_pending() { throw Error(); }

void raise(PyObject* exc_type, const std::string& msg) {
    PyErr_SetString(exc_type, msg.c_str());
    throw Error();
}

PyObject* translate_current_exception() noexcept {
    try {
        throw;
    } catch (const Error& e) {
        e.restore();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
    }
    return nullptr;
}

void print_error(const Error& e, const Ref& where) noexcept {
    e.restore();
    PyErr_WriteUnraisable(where.get());
}

// ------------------------------------------------------------------------------------ Values
Ref None() { return Ref::borrow(Py_None); }
Ref True() { return Ref::borrow(Py_True); }
Ref False() { return Ref::borrow(Py_False); }
Ref str(const std::string& s) {
    return Ref::steal(PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape"));
}
Ref str(const char* s) { return str(std::string(s ? s : "")); }
Ref bytes(const std::string& data) {
    return Ref::steal(PyBytes_FromStringAndSize(data.data(), static_cast<Py_ssize_t>(data.size())));
}
Ref integer(long long v) { return Ref::steal(PyLong_FromLongLong(v)); }
Ref integer_unsigned(unsigned long long v) { return Ref::steal(PyLong_FromUnsignedLongLong(v)); }
Ref floating(double v) { return Ref::steal(PyFloat_FromDouble(v)); }
Ref boolean(bool v) { return Ref::borrow(v ? Py_True : Py_False); }

// A tuple or list must not hold a null item: Python would crash on it later.
static void check_items(const std::vector<Ref>& items, const char* kind) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i])
            raise(PyExc_SystemError, "null reference as item " + std::to_string(i) + " of a " + kind);
    }
}

Ref tuple(const std::vector<Ref>& items) {
    check_items(items, "tuple");
    Ref t = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
        if (PyTuple_SetItem(t.get(), static_cast<Py_ssize_t>(i), items[i].new_ref()) < 0) throw_pending();
    }
    return t;
}

Ref list(const std::vector<Ref>& items) {
    check_items(items, "list");
    Ref l = Ref::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
        if (PyList_SetItem(l.get(), static_cast<Py_ssize_t>(i), items[i].new_ref()) < 0) throw_pending();
    }
    return l;
}

Ref dict() { return Ref::steal(PyDict_New()); }
Ref dict(const std::vector<std::pair<std::string, Ref>>& items) {
    Ref d = dict();
    for (const auto& kv : items) {
        if (!kv.second) raise(PyExc_SystemError, "null reference as the value of '" + kv.first + "' in a dict");
        d.set_item(kv.first.c_str(), kv.second);
    }
    return d;
}

Ref add(const Ref& a, const Ref& b) { return Ref::steal(PyNumber_Add(a.get(), b.get())); }

Ref decode_utf8_lossy(const std::string& data) {
    return Ref::steal(PyUnicode_DecodeUTF8(data.data(), static_cast<Py_ssize_t>(data.size()), "replace"));
}

bool eq(const Ref& a, const Ref& b) {
    int r = PyObject_RichCompareBool(a.get(), b.get(), Py_EQ);
    if (r < 0) throw_pending();
    return r == 1;
}

bool isinstance(const Ref& obj, const Ref& type) {
    int r = PyObject_IsInstance(obj.get(), type.get());
    if (r < 0) throw_pending();
    return r == 1;
}

// ------------------------------------------------------------------------------------ Imports
Ref import(const char* name) {
    Ref top = Ref::steal(PyImport_ImportModule(name));
    // PyImport_ImportModule returns the named module itself (a.b.c), not the top package.
    return top;
}

std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level) {
    std::vector<Ref> fl;
    for (const auto& n : names) fl.push_back(str(n));
    Ref fromlist = list(fl);
    Ref name = str(module);
    Ref mod = Ref::steal(
        PyImport_ImportModuleLevelObject(name.get(), globals.get(), nullptr, fromlist.get(), level));
    std::vector<Ref> out;
    for (const auto& n : names) {
        PyObject* v = PyObject_GetAttrString(mod.get(), n.c_str());
        if (!v) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
            PyErr_Clear();
            std::string modname = mod.attr_or("__name__", str(module)).str();
            Ref err = Ref::borrow(PyExc_ImportError)(
                "cannot import name '" + n + "' from '" + modname + "'", kw("name", modname));
            PyErr_SetObject(PyExc_ImportError, err.get());
            throw_pending();
        }
        out.push_back(Ref::steal_or_null(v));
    }
    return out;
}

void from_import_into(const Ref& globals, const char* module,
                      const std::vector<std::pair<std::string, std::string>>& names, int level) {
    std::vector<std::string> plain;
    for (const auto& p : names) plain.push_back(p.first);
    std::vector<Ref> objs = from_import(globals, module, plain, level);
    for (size_t i = 0; i < names.size(); ++i) globals.set_item(names[i].second.c_str(), objs[i]);
}

void star_import_into(const Ref& globals, const char* module, int level) {
    Ref name = str(module);
    Ref fromlist = list({str("*")});
    Ref mod = Ref::steal(
        PyImport_ImportModuleLevelObject(name.get(), globals.get(), nullptr, fromlist.get(), level));
    Ref all = mod.attr_or("__all__", Ref());
    if (all) {
        for (const Ref& n : all.to_vector()) globals.set_item(n, mod.attr(n.as_text()));
        return;
    }
    Ref d = mod.attr("__dict__");
    for (const Ref& n : d.call("keys").to_vector()) {
        std::string s = n.as_text();
        if (!s.empty() && s[0] != '_') globals.set_item(n, d.item(n));
    }
}

// The one way to the builtins: the dict of the builtins module, looked up once and kept for the
// life of the process. A null Ref when there is no such builtin.
static Ref find_builtin(const char* name) {
    static PyObject* builtins = nullptr;
    if (!builtins) builtins = import("builtins").attr("__dict__").release();
    return Ref::borrow_or_null(PyDict_GetItemString(builtins, name));  // borrowed, no error set
}

[[noreturn]] static void raise_name_error(const char* name) {
    raise(PyExc_NameError, std::string("name '") + name + "' is not defined");
}

Ref builtin(const char* name) {
    Ref v = find_builtin(name);
    if (!v) raise_name_error(name);
    return v;
}

std::string shell_quote(const std::string& s) {
    if (s.empty()) return "''";
    bool safe = true;
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '@' || c == '%' || c == '+' || c == '=' || c == ':' || c == ',' ||
              c == '.' || c == '/' || c == '-' || c == '_')) {
            safe = false;
            break;
        }
    }
    if (safe) return s;
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\"'\"'";
        else
            out += c;
    }
    out += "'";
    return out;
}

Ref read_file(const Ref& path, const char* mode) {
    Ref f = builtin("open")(path, mode);
    Ref content;
    try {
        content = f.call("read");
    } catch (...) {
        try {
            f.call("close");
        } catch (const Error&) {
        }
        throw;
    }
    f.call("close");
    return content;
}

// ------------------------------------------------------------------------------------ Call
Ref Call::global(const char* name) const {
    PyObject* v = PyDict_GetItemString(globals_.get(), name);  // borrowed, no error set
    if (v) return Ref::borrow(v);
    return builtin(name);
}

void Call::set_global(const char* name, const Ref& v) const { globals_.set_item(name, v); }

// ------------------------------------------------------------------------------------ Module
int run_module_exec(PyObject* module, ModuleSetup setup) {
    PyObject* done = guard([&]() -> PyObject* {
        detail::watch_interpreter_exit();
        setup(Ref::borrow(module));
        return Py_None;  // borrowed: only tells success
    });
    return done ? 0 : -1;
}

}  // namespace py
