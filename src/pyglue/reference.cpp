// The owned reference py::Ref and what it gives: attributes, items, slices, iteration,
// conversions, type tests, values, operators and comparisons.
//
// The rule that makes it safe: a Ref owns exactly one reference (copy = incref, destruction =
// decref), and every call that returns a new reference or null goes through Ref::steal, which
// throws the pending error on null; borrowed results go through Ref::borrow. No Python error is
// left pending when a function here returns, and none is dropped except where the function says
// so (attr_or's fallback).
#include "internal.h"

#include <string>

namespace py {

namespace {
// The builtins hasattr and getattr: they answer through Python's own lookup, which builds no
// AttributeError for plain objects (no __getattr__), and behaves as Python's for every kind.
PyObject* builtin_hasattr = nullptr;
PyObject* builtin_getattr = nullptr;
PyObject* missing_marker = nullptr;  // getattr's default when the caller gave none

// All three are found before any is kept: a throw between leaves none set, and the next call
// looks again (the first one set is what says they are there).
void find_attr_builtins() {
    if (builtin_hasattr) return;
    // The three locals own their references until the releases below. After that nothing here
    // gives the references back, so the pointers stay valid for later calls.
    Ref hasattr = builtin("hasattr");
    Ref getattr = builtin("getattr");
    Ref marker = builtin("object")();
    builtin_getattr = getattr.release();
    missing_marker = marker.release();
    builtin_hasattr = hasattr.release();
}
}  // namespace

// PyObject_IsTrue may run the object's own __bool__ or __len__, so even a plain test can fail. It
// answers -1 then, which must not be read as true.
bool Ref::truthy() const {
    int r = PyObject_IsTrue(p_);
    if (r < 0) throw_pending();
    return r == 1;
}

Ref Ref::type() const { return steal(PyObject_Type(p_)); }

// The temporary name lives until the end of the full expression, so its pointer stays valid during
// the lookup.
Ref Ref::attr_named(const char* name) const { return steal(PyObject_GetAttr(p_, detail::name(name).get())); }

// With no fallback, the private marker goes to getattr as the default. Getting that same object
// back proves the attribute is absent, and the result is a null Ref. An attribute whose value is
// None is still returned as None. getattr swallows only AttributeError; another error raised by a
// property is thrown from here.
Ref Ref::attr_or(const char* name, const Ref& fallback) const {
    find_attr_builtins();
    Ref n = detail::name(name);
    Ref r = steal(PyObject_CallFunctionObjArgs(builtin_getattr, p_, n.get(), fallback ? fallback.get() : missing_marker, nullptr));
    if (r.get() == missing_marker) return Ref();
    return r;
}

bool Ref::has_attr(const char* name) const {
    find_attr_builtins();
    Ref n = detail::name(name);
    // hasattr turns only an AttributeError into False. Another error gives a null result, which
    // steal throws.
    return steal(PyObject_CallFunctionObjArgs(builtin_hasattr, p_, n.get(), nullptr)).get() == Py_True;
}

void Ref::set_attr(const char* name, const Ref& v) const {
    // A null value would delete the attribute.
    if (!v) raise(PyExc_SystemError, std::string("null reference as the value of attribute '") + name + "'");
    if (PyObject_SetAttr(p_, detail::name(name).get(), v.get()) < 0) throw_pending();
}

void Ref::del_attr(const char* name) const {
    // A null value is how PyObject_SetAttr is told to delete, the very case that set_attr refuses.
    if (PyObject_SetAttr(p_, detail::name(name).get(), nullptr) < 0) throw_pending();
}

Ref Ref::item(const Ref& key) const { return steal(PyObject_GetItem(p_, key.get())); }
Ref Ref::item(const char* key) const { return item(detail::name(key)); }

Ref Ref::slice(const SliceBound& start, const SliceBound& stop, const SliceBound& step) const {
    // The slice object goes through the same item lookup as a plain key, so a class with its own
    // __getitem__ receives it as Python code would send it.
    Ref s = steal(PySlice_New(start.value().get(), stop.value().get(), step.value().get()));
    return item(s);
}
Ref Ref::slice(const SliceBound& start, const SliceBound& stop) const { return slice(start, stop, nullptr); }
Ref Ref::slice(const SliceBound& start) const { return slice(start, nullptr, nullptr); }

// Each call asks for an iterator and already takes its first item. On a generator that item is
// consumed, and a second loop goes on from where the first stopped.
Iterator Ref::begin() const { return Iterator(steal(PyObject_GetIter(p_))); }
Iterator Ref::end() const { return Iterator(); }

// Advancing at once puts the first item in current_, or leaves both members null when the iterable
// is empty.
Iterator::Iterator(Ref iterator) : iterator_(std::move(iterator)) { ++*this; }

Iterator& Iterator::operator++() {
    // A null from PyIter_Next means either the end or a failure, and only the pending error tells
    // them apart. After either one iterator_ is null, so the iterator must not be advanced again.
    current_ = Ref::steal_or_null(PyIter_Next(iterator_.get()));
    if (!current_) {
        iterator_ = Ref();
        if (PyErr_Occurred()) throw_pending();
    }
    return *this;
}

std::vector<Ref> unpack_exactly(const Ref& iterable, size_t n) {
    std::vector<Ref> out;
    for (const Ref& x : iterable) {
        // The test comes before the push, so at most one item beyond n is taken. With n = 2 and
        // three items, the third raises; an endless iterator fails here too instead of filling
        // memory.
        if (out.size() == n) raise(PyExc_ValueError, "too many values to unpack (expected " + std::to_string(n) + ")");
        out.push_back(x);
    }
    if (out.size() < n)
        raise(PyExc_ValueError, "not enough values to unpack (expected " + std::to_string(n) + ", got " +
                                    std::to_string(out.size()) + ")");
    return out;
}

void Ref::set_item(const Ref& key, const Ref& v) const {
    if (PyObject_SetItem(p_, key.get(), v.get()) < 0) throw_pending();
}
void Ref::set_item(const char* key, const Ref& v) const { set_item(detail::name(key), v); }

// Without a __contains__, Python searches by iterating, so this can consume an iterator and can
// raise.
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
    // Each copy holds its own reference, so the items outlive the iterator and later changes to
    // the container.
    for (const Ref& x : *this) out.push_back(x);
    return out;
}

static std::string utf8_of_str(PyObject* s) {
    // surrogateescape turns the code points U+DC80 to U+DCFF back into the raw bytes 0x80 to 0xFF.
    // Other lone surrogates cannot be encoded and raise.
    Ref b = Ref::steal(PyUnicode_AsEncodedString(s, "utf-8", "surrogateescape"));
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(b.get(), &data, &n) < 0) throw_pending();
    // data points into b, so the bytes are copied out before b is released. The explicit length
    // keeps embedded NULs.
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
    // Unlike str(), nothing is converted: an int gives "expected str, got int". A subclass of str
    // is accepted. The check reads the object's type, so the Ref must not be null.
    if (!PyUnicode_Check(p_)) raise(PyExc_TypeError, "expected str, got " + Ref::steal(PyObject_Type(p_)).attr("__name__").str());
    return utf8_of_str(p_);
}

std::string Ref::as_bytes() const {
    char* data = nullptr;
    Py_ssize_t n = 0;
    // Anything but bytes, a bytearray included, raises TypeError here.
    if (PyBytes_AsStringAndSize(p_, &data, &n) < 0) throw_pending();
    return std::string(data, static_cast<size_t>(n));
}

long long Ref::as_long() const {
    // A bool passes, being a subclass of int, so True gives 1. A float is refused rather than cut
    // to an integer.
    if (!PyLong_Check(p_)) raise(PyExc_TypeError, "expected int");
    long long v = PyLong_AsLongLong(p_);
    // -1 is also a valid value, so only a pending error marks a failure, such as an int beyond
    // long long.
    if (v == -1 && PyErr_Occurred()) throw_pending();
    return v;
}

double Ref::as_double() const {
    // There is no type check: an int or an object with __float__ is converted as well.
    double v = PyFloat_AsDouble(p_);
    if (v == -1.0 && PyErr_Occurred()) throw_pending();
    return v;
}

// These tests answer false for a null Ref and true for subclasses. A bool therefore also passes
// is_int, and callers that tell the two apart must ask is_bool first.
bool Ref::is_str() const { return p_ && PyUnicode_Check(p_); }
bool Ref::is_int() const { return p_ && PyLong_Check(p_); }
bool Ref::is_bool() const { return p_ && PyBool_Check(p_); }
bool Ref::is_float() const { return p_ && PyFloat_Check(p_); }
bool Ref::is_bytes() const { return p_ && PyBytes_Check(p_); }
bool Ref::is_list() const { return p_ && PyList_Check(p_); }
bool Ref::is_tuple() const { return p_ && PyTuple_Check(p_); }
bool Ref::is_dict() const { return p_ && PyDict_Check(p_); }
bool Ref::is_callable() const { return p_ && PyCallable_Check(p_); }

Ref None() { return Ref::borrow(Py_None); }
Ref True() { return Ref::borrow(Py_True); }
Ref False() { return Ref::borrow(Py_False); }
Ref str(const std::string& s) {
    // This mirrors utf8_of_str: an invalid byte 0xE9 becomes U+DCE9 and is written back as 0xE9,
    // so text that is not UTF-8 survives the round trip.
    return Ref::steal(PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape"));
}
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
        // PyTuple_SetItem takes over the reference it is given, even when it fails, so each item
        // passes a new one and the vector keeps its own. It also needs a tuple that nobody else
        // holds yet, as t is here.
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
        // A repeated key keeps the last value given.
        d.set_item(kv.first.c_str(), kv.second);
    }
    return d;
}

static void need_operands(const Ref& a, const Ref& b) {
    if (!a || !b) raise(PyExc_SystemError, "null reference as an operand");
}

Ref operator+(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_Add(a.get(), b.get()));
}
Ref operator-(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_Subtract(a.get(), b.get()));
}
Ref operator*(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_Multiply(a.get(), b.get()));
}
Ref operator/(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_TrueDivide(a.get(), b.get()));
}
Ref operator%(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_Remainder(a.get(), b.get()));
}
Ref operator-(const Ref& a) {
    // The single operand is passed twice to reuse the two-operand check.
    need_operands(a, a);
    return Ref::steal(PyNumber_Negative(a.get()));
}
Ref floor_div(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_FloorDivide(a.get(), b.get()));
}
Ref pow(const Ref& a, const Ref& b) {
    need_operands(a, b);
    // None as the modulus means plain a ** b.
    return Ref::steal(PyNumber_Power(a.get(), b.get(), Py_None));
}
Ref pow(const Ref& a, const Ref& b, const Ref& modulus) {
    need_operands(a, b);
    need_operands(modulus, modulus);
    return Ref::steal(PyNumber_Power(a.get(), b.get(), modulus.get()));
}

static Ref& in_place(Ref& a, const Ref& b, PyObject* (*op)(PyObject*, PyObject*)) {
    need_operands(a, b);
    // The assignment is needed because op may return another object: a list is extended itself,
    // and other Refs to it see the change, while an int gives a new object and other Refs keep the
    // old one. If op fails, steal throws first and a is unchanged.
    a = Ref::steal(op(a.get(), b.get()));
    return a;
}
Ref& operator+=(Ref& a, const Ref& b) { return in_place(a, b, PyNumber_InPlaceAdd); }
Ref& operator-=(Ref& a, const Ref& b) { return in_place(a, b, PyNumber_InPlaceSubtract); }
Ref& operator*=(Ref& a, const Ref& b) { return in_place(a, b, PyNumber_InPlaceMultiply); }
Ref& operator/=(Ref& a, const Ref& b) { return in_place(a, b, PyNumber_InPlaceTrueDivide); }
Ref& operator%=(Ref& a, const Ref& b) { return in_place(a, b, PyNumber_InPlaceRemainder); }

static bool compare(const Ref& a, const Ref& b, int op) {
    need_operands(a, b);
    // The comparison may return any object, not just a bool, so its truth is taken. Identity is no
    // shortcut: a NaN differs from itself here, though contains would find it in a list.
    return Ref::steal(PyObject_RichCompare(a.get(), b.get(), op)).truthy();
}
bool operator==(const Ref& a, const Ref& b) { return compare(a, b, Py_EQ); }

bool operator!=(const Ref& a, const Ref& b) { return compare(a, b, Py_NE); }
bool operator<(const Ref& a, const Ref& b) { return compare(a, b, Py_LT); }
bool operator<=(const Ref& a, const Ref& b) { return compare(a, b, Py_LE); }
bool operator>(const Ref& a, const Ref& b) { return compare(a, b, Py_GT); }
bool operator>=(const Ref& a, const Ref& b) { return compare(a, b, Py_GE); }

Ref add(const Ref& a, const Ref& b) { return a + b; }

Ref decode_utf8_lossy(const std::string& data) {
    // Invalid bytes become U+FFFD, so unlike with str() the original bytes cannot be recovered.
    return Ref::steal(PyUnicode_DecodeUTF8(data.data(), static_cast<Py_ssize_t>(data.size()), "replace"));
}

bool eq(const Ref& a, const Ref& b) { return a == b; }

bool isinstance(const Ref& obj, const Ref& type) {
    // type may also be a tuple of types, as in Python. A class with its own __instancecheck__ can
    // raise.
    int r = PyObject_IsInstance(obj.get(), type.get());
    if (r < 0) throw_pending();
    return r == 1;
}

Ref read_file(const Ref& path, const char* mode) {
    // The whole content is read at once, as str in text mode and as bytes when mode contains b.
    return closing(builtin("open")(path, mode), [](const Ref& f) { return f.call("read"); });
}

void detail::close_quietly(const Ref& obj) {
    // A failing close is dropped. There is deliberately no catch (...), because the forced unwind
    // of a thread being ended must pass through.
    try {
        obj.call("close");
    } catch (const Error&) {
    } catch (const std::exception&) {
    }
}

}  // namespace py
