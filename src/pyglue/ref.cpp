// Owned references, errors, conversions, calls and imports.
#include "pyglue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <new>
#include <stdexcept>
#include <unordered_set>

namespace py {

// ------------------------------------------------------------------------------------ Ref
bool Ref::truthy() const {
    int r = PyObject_IsTrue(p_);
    if (r < 0) throw_pending();
    return r == 1;
}

Ref Ref::type() const { return steal(PyObject_Type(p_)); }

// ------------------------------------------------------------------------------------ Names
// Attribute, item and method names come as C++ texts, mostly literals used again at every key
// press. Each is turned into an interned str once and kept in a small table keyed by the text's
// address. A text in this library's read-only data (a literal) never changes, so its address
// alone identifies it; any other text is compared too, since its address may be reused for
// another text (a std::string's buffer). A slot taken by another name is simply replaced.
// Literals found once also go into a small cache of their own (detail::literal_names, looked
// up inline by pyglue.h), which holds its own references.
namespace {
// Plain data, so that the table costs nothing when the module is loaded or unloaded (no
// constructor or destructor runs over its slots): `text` is a copy made with strdup.
struct NameSlot {
    const char* key = nullptr;
    char* text = nullptr;
    PyObject* value = nullptr;
    unsigned generation = 0;  // of the method names when `method` was last worked out
    bool method = false;      // a C++ method of some class has this name
    bool fixed = false;       // the text is in read-only data: its content cannot change
};
constexpr unsigned kNameBits = 12;
constexpr size_t kNameSlots = size_t{1} << kNameBits;
// One more than the slots an address can hash to: each address may use its slot and the next.
NameSlot name_slots[kNameSlots + 1];

// The names of the C++ methods of classes made with ClassBuilder, and a count of their changes,
// so that the name table knows when its flags are stale.
std::unordered_set<std::string> method_names;
unsigned method_generation = 1;

// The builtins hasattr and getattr: they answer through Python's own lookup, which builds no
// AttributeError for plain objects (no __getattr__), and behaves as Python's for every kind.
PyObject* builtin_hasattr = nullptr;
PyObject* builtin_getattr = nullptr;
PyObject* missing_marker = nullptr;  // getattr's default when the caller gave none

bool is_method_name(const std::string& name) { return method_names.count(name) != 0; }

// The read-only segments of the library this code is linked into (its literals are there),
// found once from the program headers of the loaded objects.
struct ReadOnlyRanges {
    uintptr_t begin[4] = {};
    uintptr_t end[4] = {};
    int count = 0;
    bool holds(const char* text) const {
        const auto a = reinterpret_cast<uintptr_t>(text);
        for (int i = 0; i < count; ++i) {
            if (a >= begin[i] && a < end[i]) return true;
        }
        return false;
    }
};

int add_read_only_segments(dl_phdr_info* info, size_t, void* data) {
    auto* ranges = static_cast<ReadOnlyRanges*>(data);
    const auto self = reinterpret_cast<uintptr_t>(&name_slots);
    bool ours = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && self >= start && self < start + ph.p_memsz) ours = true;
    }
    if (!ours) return 0;
    for (int i = 0; i < info->dlpi_phnum && ranges->count < 4; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
        ranges->begin[ranges->count] = info->dlpi_addr + ph.p_vaddr;
        ranges->end[ranges->count] = info->dlpi_addr + ph.p_vaddr + ph.p_memsz;
        ++ranges->count;
    }
    return 1;
}

const ReadOnlyRanges& read_only_ranges() {
    static const ReadOnlyRanges ranges = [] {
        ReadOnlyRanges r;
        dl_iterate_phdr(add_read_only_segments, &r);
        return r;
    }();
    return ranges;
}

inline bool slot_holds(const NameSlot& slot, const char* text) {
    return slot.key == text && (slot.fixed || std::strcmp(slot.text, text) == 0);
}

// The slow way of find_name: the name made and put into the first slot (the one there moves
// to the second). Kept out of line so that the lookup of a known name stays a few instructions.
[[gnu::noinline]] NameSlot* insert_name(const char* text, NameSlot* first) {
    if (!text) raise(PyExc_SystemError, "null name");
    PyObject* made = PyUnicode_InternFromString(text);
    if (!made) return nullptr;
    char* copy = strdup(text);
    if (!copy) throw std::bad_alloc();
    NameSlot* second = first + 1;
    PyObject* old = second->value;
    std::free(second->text);
    *second = *first;
    first->key = text;
    first->text = copy;
    first->value = made;
    first->generation = 0;
    first->fixed = read_only_ranges().holds(text);
    if (old) detail::decref(old);
    return first;
}

// Two neighbouring slots per address (the one found last moves to the first), so that two
// names whose addresses meet in one slot do not push each other out at every call. A null
// text never matches a slot (their keys are never null once filled, and an empty slot
// has no value): it goes to insert_name, which raises.
inline NameSlot* find_name(const char* text) {
    const size_t h = static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) *
                                          0x9E3779B97F4A7C15ull) >> (64 - kNameBits));
    NameSlot* first = &name_slots[h];
    if (text && slot_holds(first[0], text)) return first;
    if (text && slot_holds(first[1], text)) return first + 1;
    return insert_name(text, first);
}
}  // namespace

detail::LiteralName detail::literal_names[size_t{1} << detail::kLiteralNameBits];

// A name found in the table: a literal goes into the cache of literal names as well.
static PyObject* remember_literal(const char* text, const NameSlot* slot) {
    if (slot->fixed) {
        detail::LiteralName& e = detail::literal_name_entry(text);
        PyObject* old = e.value;
        Py_INCREF(slot->value);
        e.key = text;
        e.value = slot->value;
        if (old) detail::decref(old);
    }
    return slot->value;
}

Ref detail::name_slow(const char* text) {
    NameSlot* slot = find_name(text);
    if (!slot) {
        // Not UTF-8: made as str() makes texts, and not kept.
        PyErr_Clear();
        return py::str(text);
    }
    return Ref::borrow_or_null(remember_literal(text, slot));
}

// The slot of a method name, its flag (a C++ method of some class has this name) brought up
// to date; null for a text that is no UTF-8.
inline NameSlot* method_slot(const char* text) {
    NameSlot* slot = find_name(text);
    if (slot && slot->generation != method_generation) {
        slot->method = is_method_name(slot->text);
        slot->generation = method_generation;
    }
    return slot;
}

void detail::note_method_name(const std::string& name) {
    if (method_names.insert(name).second) ++method_generation;
}

static void find_attr_builtins() {
    if (builtin_hasattr) return;
    builtin_hasattr = builtin("hasattr").release();
    builtin_getattr = builtin("getattr").release();
    missing_marker = builtin("object")().release();
}

Ref Ref::attr(const char* name) const { return steal(PyObject_GetAttr(p_, detail::name(name).get())); }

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
    return steal(PyObject_CallFunctionObjArgs(builtin_hasattr, p_, n.get(), nullptr)).get() == Py_True;
}

void Ref::set_attr(const char* name, const Ref& v) const {
    // A null value would delete the attribute.
    if (!v) raise(PyExc_SystemError, std::string("null reference as the value of attribute '") + name + "'");
    if (PyObject_SetAttr(p_, detail::name(name).get(), v.get()) < 0) throw_pending();
}

void Ref::del_attr(const char* name) const {
    if (PyObject_SetAttr(p_, detail::name(name).get(), nullptr) < 0) throw_pending();
}

Ref Ref::item(const Ref& key) const { return steal(PyObject_GetItem(p_, key.get())); }
Ref Ref::item(const char* key) const { return item(detail::name(key)); }

Ref Ref::slice(const SliceBound& start, const SliceBound& stop, const SliceBound& step) const {
    Ref s = steal(PySlice_New(start.value().get(), stop.value().get(), step.value().get()));
    return item(s);
}
Ref Ref::slice(const SliceBound& start, const SliceBound& stop) const { return slice(start, stop, nullptr); }
Ref Ref::slice(const SliceBound& start) const { return slice(start, nullptr, nullptr); }

Iterator Ref::begin() const { return Iterator(steal(PyObject_GetIter(p_))); }
Iterator Ref::end() const { return Iterator(); }

Iterator::Iterator(Ref iterator) : iterator_(std::move(iterator)) { ++*this; }

Iterator& Iterator::operator++() {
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
    for (const Ref& x : *this) out.push_back(x);
    return out;
}

// ------------------------------------------------------------------------------------ Calls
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
    if (NameSlot* slot = method_slot(method)) {
        m = Ref::borrow_or_null(slot->value);
        cxx_method = slot->method;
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
bool Ref::is_bool() const { return p_ && PyBool_Check(p_); }
bool Ref::is_float() const { return p_ && PyFloat_Check(p_); }
bool Ref::is_bytes() const { return p_ && PyBytes_Check(p_); }
bool Ref::is_list() const { return p_ && PyList_Check(p_); }
bool Ref::is_tuple() const { return p_ && PyTuple_Check(p_); }
bool Ref::is_dict() const { return p_ && PyDict_Check(p_); }
bool Ref::is_callable() const { return p_ && PyCallable_Check(p_); }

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
    return type_ && exc && PyErr_GivenExceptionMatches(type_.get(), exc);
}
bool Error::matches(const ExcType& type) const { return matches(type.get()); }
bool Error::matches(const Ref& type) const { return matches(type.get()); }

ExcType::operator Ref() const { return Ref::borrow(get()); }

void throw_pending() { throw Error(); }

void raise(PyObject* exc_type, const std::string& msg) {
    PyErr_SetString(exc_type, msg.c_str());
    throw Error();
}
void raise(const ExcType& type, const std::string& msg) { raise(type.get(), msg); }
void raise(const Ref& type, const std::string& msg) {
    if (!type) raise(PyExc_SystemError, "null reference as the type of a raised error");
    raise(type.get(), msg);
}

void raise(const Ref& exception) {
    PyObject* x = exception.get();
    if (!x) raise(PyExc_SystemError, "null reference raised");
    if (PyExceptionInstance_Check(x))
        PyErr_SetObject(exception.type().get(), x);
    else if (PyExceptionClass_Check(x))
        PyErr_SetNone(x);
    else
        raise(PyExc_TypeError, "exceptions must derive from BaseException");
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
// A literal of this library is made once, as the interned str the name table keeps for it
// (an equal str, as Python shares the constants of its code).
Ref str(const char* s) {
    if (!s) s = "";
    const detail::LiteralName& e = detail::literal_name_entry(s);
    if (e.key == s) return Ref::borrow_or_null(e.value);
    if (read_only_ranges().holds(s)) {
        if (NameSlot* slot = find_name(s)) return Ref::borrow_or_null(remember_literal(s, slot));
        PyErr_Clear();  // not UTF-8: made below, with its bytes escaped
    }
    return Ref::steal(PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(std::strlen(s)), "surrogateescape"));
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

// ------------------------------------------------------------------------------------ Operators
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
    need_operands(a, a);
    return Ref::steal(PyNumber_Negative(a.get()));
}
Ref floor_div(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_FloorDivide(a.get(), b.get()));
}
Ref pow(const Ref& a, const Ref& b) {
    need_operands(a, b);
    return Ref::steal(PyNumber_Power(a.get(), b.get(), Py_None));
}
Ref pow(const Ref& a, const Ref& b, const Ref& modulus) {
    need_operands(a, b);
    need_operands(modulus, modulus);
    return Ref::steal(PyNumber_Power(a.get(), b.get(), modulus.get()));
}

static Ref& in_place(Ref& a, const Ref& b, PyObject* (*op)(PyObject*, PyObject*)) {
    need_operands(a, b);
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
    return Ref::steal(PyObject_RichCompare(a.get(), b.get(), op)).truthy();
}
bool operator==(const Ref& a, const Ref& b) { return compare(a, b, Py_EQ); }

int detail::fast_equals_text(const Ref& a, const char* b) noexcept {
    if (!a || !b || !PyUnicode_CheckExact(a.get())) return -1;
    // The comparison reads the text as Latin-1: only an ASCII text is the same as its str.
    for (const char* c = b; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) return -1;
    }
    return PyUnicode_CompareWithASCIIString(a.get(), b) == 0 ? 1 : 0;
}

int detail::fast_equals_integer(const Ref& a, long long b) noexcept {
    if (!a || !PyLong_CheckExact(a.get())) return -1;
    // An exact int fails here only by being beyond long long, and then it is not b.
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(a.get(), &overflow);
    return !overflow && v == b ? 1 : 0;
}
bool operator!=(const Ref& a, const Ref& b) { return compare(a, b, Py_NE); }
bool operator<(const Ref& a, const Ref& b) { return compare(a, b, Py_LT); }
bool operator<=(const Ref& a, const Ref& b) { return compare(a, b, Py_LE); }
bool operator>(const Ref& a, const Ref& b) { return compare(a, b, Py_GT); }
bool operator>=(const Ref& a, const Ref& b) { return compare(a, b, Py_GE); }

Ref add(const Ref& a, const Ref& b) { return a + b; }

Ref decode_utf8_lossy(const std::string& data) {
    return Ref::steal(PyUnicode_DecodeUTF8(data.data(), static_cast<Py_ssize_t>(data.size()), "replace"));
}

bool endswith(const Ref& text, const char* suffix) {
    PyObject* t = text.get();
    if (t && PyUnicode_CheckExact(t)) {
        Ref s = detail::name(suffix);
        if (PyUnicode_CheckExact(s.get())) {
            const Py_ssize_t r = PyUnicode_Tailmatch(t, s.get(), 0, PY_SSIZE_T_MAX, +1);
            if (r < 0) throw_pending();
            return r == 1;
        }
    }
    return text.call("endswith", suffix).truthy();
}

Ref rstrip(const Ref& text, const Ref& chars) {
    PyObject* t = text.get();
    PyObject* c = chars.get();
    if (!t || !c || !PyUnicode_CheckExact(t) || !PyUnicode_CheckExact(c)) return text.call("rstrip", chars);
    const Py_ssize_t n = PyUnicode_GetLength(t);
    const Py_ssize_t m = PyUnicode_GetLength(c);
    Py_ssize_t end = n;
    while (end > 0) {
        const Py_ssize_t found = PyUnicode_FindChar(c, PyUnicode_ReadChar(t, end - 1), 0, m, 1);
        if (found == -2) throw_pending();
        if (found < 0) break;
        --end;
    }
    // As str.rstrip: the text itself when nothing goes.
    return end == n ? text : Ref::steal(PyUnicode_Substring(t, 0, end));
}

Ref split_last(const Ref& text, const char* sep) {
    PyObject* t = text.get();
    // One ASCII character: its last occurrence ends the last part. (A longer separator may
    // overlap itself, where split's left-to-right matches differ from the last occurrence.)
    const unsigned char c = sep ? static_cast<unsigned char>(sep[0]) : 0;
    if (t && PyUnicode_CheckExact(t) && c != 0 && c < 0x80 && sep[1] == 0) {
        const Py_ssize_t n = PyUnicode_GetLength(t);
        const Py_ssize_t at = PyUnicode_FindChar(t, c, 0, n, -1);
        if (at == -2) throw_pending();
        // As str.split: the text itself when there is no separator in it.
        return at < 0 ? text : Ref::steal(PyUnicode_Substring(t, at + 1, n));
    }
    return text.call("split", sep).item(-1);
}

bool eq(const Ref& a, const Ref& b) { return a == b; }

bool isinstance(const Ref& obj, const Ref& type) {
    int r = PyObject_IsInstance(obj.get(), type.get());
    if (r < 0) throw_pending();
    return r == 1;
}

// ------------------------------------------------------------------------------------ Imports
// Whether `hook` is the interpreter's own __import__ (the builtin function of the builtins
// module), which the import statement skips for the import machinery itself.
static bool is_own_import_hook(PyObject* hook) {
    static PyObject* known = nullptr;  // the hook last found to be the interpreter's own (held)
    if (hook && hook == known) return true;
    if (!hook || !PyCFunction_Check(hook)) return false;
    PyObject* self = PyCFunction_GetSelf(hook);
    if (!self || !PyModule_Check(self)) return false;
    const char* modname = PyModule_GetName(self);
    if (!modname) {
        PyErr_Clear();
        return false;
    }
    if (std::strcmp(modname, "builtins") != 0) return false;
    Py_INCREF(hook);
    Py_XDECREF(known);
    known = hook;
    return true;
}

// The builtins that code of the module with these globals runs with, as Python finds them for
// a function of the module: its __builtins__ (a module or a dict), else the current ones.
// Borrowed; null when there are none.
static PyObject* builtins_of(const Ref& globals) {
    if (globals.is_dict()) {
        if (PyObject* b = PyDict_GetItemString(globals.get(), "__builtins__")) {
            if (PyModule_Check(b)) b = PyModule_GetDict(b);
            if (b && PyDict_Check(b)) return b;
        }
    }
    return PyEval_GetBuiltins();
}

// True while the __import__ of these globals' builtins is the interpreter's own: only then may
// an import skip it.
static bool own_import_hook(const Ref& globals) {
    PyObject* builtins = builtins_of(globals);  // borrowed
    return is_own_import_hook(builtins ? PyDict_GetItemString(builtins, "__import__") : nullptr);
}

// The import statement's call: "from <name> import <fromlist>" at `level`, from code of the
// module with these globals. The interpreter's own __import__ is skipped for the machinery
// itself, as the statement skips it; a replacement is called as the statement calls it,
// __import__(name, globals, None, fromlist, level) (None: the code runs in a function).
static Ref import_statement(const Ref& name, const Ref& globals, const Ref& fromlist, int level) {
    PyObject* builtins = builtins_of(globals);
    PyObject* hook = builtins ? PyDict_GetItemString(builtins, "__import__") : nullptr;  // borrowed
    if (!hook) raise(PyExc_ImportError, "__import__ not found");
    if (is_own_import_hook(hook))
        return Ref::steal(PyImport_ImportModuleLevelObject(name.get(), globals.get(), nullptr, fromlist.get(), level));
    return Ref::borrow(hook)(name, globals ? globals : None(), None(), fromlist, level);
}

// getattr(obj, name, None) for an interned name kept for good: a new reference, or null when
// there is no such attribute.
static PyObject* attr_if_any(PyObject* obj, PyObject*& name, const char* text) {
    if (!name) {
        name = PyUnicode_InternFromString(text);
        if (!name) throw_pending();
    }
    PyObject* v = PyObject_GetAttr(obj, name);
    if (!v) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
        PyErr_Clear();
    }
    return v;
}

// Whether the module's own import is still running (another thread, or an import cycle): the
// import machinery then knows what to wait for or what to report.
static bool import_in_progress(const Ref& mod) {
    static PyObject* spec_name = nullptr;
    static PyObject* initializing_name = nullptr;
    Ref module_spec = Ref::steal_or_null(attr_if_any(mod.get(), spec_name, "__spec__"));
    if (!module_spec || module_spec.is_none()) return false;
    Ref initializing = Ref::steal_or_null(attr_if_any(module_spec.get(), initializing_name, "_initializing"));
    return initializing && initializing.truthy();
}

// The module of that name in sys.modules (a new reference), or null. Read from the dict itself:
// whether the module's import is still running is for the caller to ask.
static Ref module_in_sys_modules(const Ref& name) {
    PyObject* modules = PyImport_GetModuleDict();  // borrowed
    PyObject* mod = modules ? PyDict_GetItemWithError(modules, name.get()) : nullptr;
    if (!mod) {
        PyErr_Clear();
        return Ref();
    }
    return Ref::borrow(mod);
}

Ref import(const char* name) {
    // A module imported already, and not being imported right now: the one in sys.modules,
    // which is what the import returns, without its round trip through __import__.
    if (own_import_hook(Ref())) {
        Ref mod = module_in_sys_modules(detail::name(name));
        if (mod && !mod.is_none() && !import_in_progress(mod)) return mod;
    }
    Ref top = Ref::steal(PyImport_ImportModule(name));
    // PyImport_ImportModule returns the named module itself (a.b.c), not the top package.
    return top;
}

// "from a.b import x, y" of a module already imported, and not being imported right now, whose
// names are all there: what the import statement ends with, without going through the import
// machinery (which, for a package, runs its Python step for the names list). Empty when it is
// not so: the caller then takes the whole import.
static std::optional<std::vector<Ref>> from_loaded_module(const Ref& globals, const char* module,
                                                          const std::vector<std::string>& names) {
    if (!own_import_hook(globals)) return std::nullopt;
    Ref mod = module_in_sys_modules(str(module));
    if (!mod || mod.is_none()) return std::nullopt;
    // A module whose import has not finished (another thread, or a cycle) takes the import's
    // own way, which waits for it or reports the cycle.
    if (import_in_progress(mod)) return std::nullopt;
    std::vector<Ref> out;
    out.reserve(names.size());
    for (const auto& n : names) {
        Ref key = Ref::steal_or_null(PyUnicode_FromStringAndSize(n.data(), static_cast<Py_ssize_t>(n.size())));
        if (!key) throw_pending();
        Ref v = Ref::steal_or_null(PyObject_GetAttr(mod.get(), key.get()));
        if (!v) {
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
            PyErr_Clear();
            return std::nullopt;  // perhaps a submodule still to import
        }
        out.push_back(std::move(v));
    }
    return out;
}

// The absolute name of a relative import ("from ..a import x" in package p.q: "p.a"), as the
// import statement works it out from the importing module's __package__. Empty where that is
// not plain (no __package__, or one too short for the level): the full import then reports it.
static std::string absolute_name(const Ref& globals, const char* module, int level) {
    if (!globals.is_dict()) return std::string();
    static PyObject* package_key = PyUnicode_InternFromString("__package__");  // kept for good
    if (!package_key) throw_pending();
    PyObject* package = PyDict_GetItem(globals.get(), package_key);
    if (!package || !PyUnicode_Check(package)) return std::string();
    std::string base = Ref::borrow(package).as_text();
    if (base.empty()) return std::string();
    for (int i = 1; i < level; ++i) {
        const size_t dot = base.rfind('.');
        if (dot == std::string::npos) return std::string();
        base.resize(dot);
    }
    return *module ? base + "." + module : base;
}

std::vector<Ref> from_import(const Ref& globals, const char* module, const std::vector<std::string>& names,
                             int level) {
    if (level == 0) {
        if (auto loaded = from_loaded_module(globals, module, names)) return std::move(*loaded);
    } else if (level > 0) {
        const std::string absolute = absolute_name(globals, module, level);
        if (!absolute.empty()) {
            if (auto loaded = from_loaded_module(globals, absolute.c_str(), names)) return std::move(*loaded);
        }
    }
    std::vector<Ref> fl;
    for (const auto& n : names) fl.push_back(str(n));
    Ref mod = import_statement(str(module), globals, tuple(fl), level);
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
    for (size_t i = 0; i < names.size(); ++i) {
        // Bound under an interned str, as the import statement binds its names.
        Ref key = Ref::steal_or_null(PyUnicode_InternFromString(names[i].second.c_str()));
        if (!key) throw_pending();
        globals.set_item(key, objs[i]);
    }
}

// What "from <module> import *" binds of the module: the names of __all__, else the public ones.
static void bind_star_names(const Ref& globals, const Ref& mod) {
    Ref all = mod.attr_or("__all__", Ref());
    if (all) {
        for (const Ref& n : all.to_vector()) globals.set_item(n, Ref::steal(PyObject_GetAttr(mod.get(), n.get())));
        return;
    }
    Ref d = mod.attr("__dict__");
    if (!PyDict_Check(d.get()) || !PyDict_Check(globals.get())) {
        for (const Ref& n : d.call("keys").to_vector()) {
            std::string s = n.as_text();
            if (!s.empty() && s[0] != '_') globals.set_item(n, d.item(n));
        }
        return;
    }
    // The names as they are now (binding them changes no dict of the module's).
    Ref keys = Ref::steal(PyDict_Keys(d.get()));
    const Py_ssize_t n = PyList_Size(keys.get());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* key = PyList_GetItem(keys.get(), i);  // borrowed
        if (!PyUnicode_Check(key)) {
            Ref::borrow(key).as_text();  // the error a non-text name gives
            continue;
        }
        if (PyUnicode_GetLength(key) == 0 || PyUnicode_ReadChar(key, 0) == '_') continue;
        PyObject* value = PyDict_GetItemWithError(d.get(), key);  // borrowed
        if (!value) {
            if (PyErr_Occurred()) throw_pending();
            continue;  // removed meanwhile
        }
        if (PyDict_SetItem(globals.get(), key, value) < 0) throw_pending();
    }
}

void star_import_into(const Ref& globals, const char* module, int level) {
    Ref mod = import_statement(str(module), globals, tuple({str("*")}), level);
    bind_star_names(globals, mod);
}

static Ref interned_text(const char* text, size_t size) {
    PyObject* s = PyUnicode_FromStringAndSize(text, static_cast<Py_ssize_t>(size));
    if (!s) throw_pending();
    PyUnicode_InternInPlace(&s);
    return Ref::steal(s);
}

Ref ImportStatements::loaded(const std::string& absolute) {
    if (!hook_checked_) {
        own_hook_ = own_import_hook(globals_);
        hook_checked_ = true;
    }
    if (!own_hook_) return Ref();
    for (const auto& m : modules_) {
        if (m.first == absolute) return m.second;
    }
    Ref mod = module_in_sys_modules(str(absolute));
    if (!mod) return Ref();
    // A module whose import has not finished (another thread, or a cycle) takes the import's
    // own way, which waits for it or reports the cycle.
    if (mod.is_none() || import_in_progress(mod)) return Ref();
    modules_.emplace_back(absolute, mod);
    return mod;
}

void ImportStatements::import_module(const char* module) {
    const Ref key = interned_text(module, std::strlen(module));
    if (Ref mod = loaded(module)) {
        globals_.set_item(key, mod);
        return;
    }
    forget();
    globals_.set_item(key, import(module));
}

void ImportStatements::from_import(const char* module, const char* const* names, size_t count, int level) {
    const std::string absolute = level == 0 ? std::string(module) : level > 0 ? absolute_name(globals_, module, level) : std::string();
    if (Ref mod = absolute.empty() ? Ref() : loaded(absolute)) {
        // All the names are there: bound under interned strs, as the import statement binds them.
        std::vector<std::pair<Ref, Ref>> bound;
        bound.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const char* as = std::strstr(names[i], " as ");
            const Ref name = interned_text(names[i], as ? static_cast<size_t>(as - names[i]) : std::strlen(names[i]));
            Ref v = Ref::steal_or_null(PyObject_GetAttr(mod.get(), name.get()));
            if (!v) {
                if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
                PyErr_Clear();
                break;  // perhaps a submodule still to import
            }
            bound.emplace_back(as ? interned_text(as + 4, std::strlen(as + 4)) : name, std::move(v));
        }
        if (bound.size() == count) {
            for (const auto& kv : bound) globals_.set_item(kv.first, kv.second);
            return;
        }
    }
    forget();
    std::vector<std::pair<std::string, std::string>> bound_as;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = names[i];
        const size_t as = name.find(" as ");
        if (as == std::string::npos)
            bound_as.emplace_back(name, name);
        else
            bound_as.emplace_back(name.substr(0, as), name.substr(as + 4));
    }
    from_import_into(globals_, module, bound_as, level);
}

void ImportStatements::star_import(const char* module, int level) {
    // A module imported already that is no package: the import statement takes it as it is
    // (a package's "*" may import the submodules its __all__ names, through the machinery).
    const std::string absolute = level == 0 ? std::string(module) : level > 0 ? absolute_name(globals_, module, level) : std::string();
    if (Ref mod = absolute.empty() ? Ref() : loaded(absolute)) {
        if (!mod.has_attr("__path__")) {
            bind_star_names(globals_, mod);
            return;
        }
    }
    forget();
    star_import_into(globals_, module, level);
}

// The one way to the builtins: the dict of the builtins module, looked up once and kept for the
// life of the process. A null Ref when there is no such builtin.
static Ref find_builtin(const char* name) {
    static PyObject* builtins = nullptr;
    if (!builtins) builtins = Ref::steal(PyImport_ImportModule("builtins")).attr("__dict__").release();
    return Ref::borrow_or_null(PyDict_GetItem(builtins, detail::name(name).get()));  // borrowed, no error set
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
    return closing(builtin("open")(path, mode), [](const Ref& f) { return f.call("read"); });
}

void detail::close_quietly(const Ref& obj) {
    try {
        obj.call("close");
    } catch (const Error&) {
    } catch (const std::exception&) {
    }
}

// ------------------------------------------------------------------------------------ Call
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

// ------------------------------------------------------------------------------------ Module
int run_module_exec(PyObject* module, ModuleSetup setup) {
    PyObject* done = guard([&]() -> PyObject* {
        // The layer keeps Python objects process-wide (names, types, the builtins): they belong
        // to the main interpreter, and a module set up in another one would hand them out there,
        // and keep them after that interpreter has gone.
        if (PyInterpreterState_GetID(PyInterpreterState_Get()) != 0) {
            const char* name = PyModule_GetName(module);
            if (!name) throw_pending();
            raise(PyExc_ImportError, std::string("module ") + name +
                                         " cannot be loaded in a subinterpreter: it runs in the main interpreter only");
        }
        detail::watch_interpreter_exit();
        setup(Ref::borrow(module));
        return Py_None;  // borrowed: only tells success
    });
    return done ? 0 : -1;
}

}  // namespace py
