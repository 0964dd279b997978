// Text fast paths: comparisons with a C++ text or integer, and the str methods endswith, rstrip
// and split(sep)[-1], worked out on a str without calling Python.
//
// The rule that makes it safe: only exact str and int objects (never a subclass, which may
// override __eq__ or the method) with exact str arguments are worked out here, through the
// unicode and integer functions of the stable ABI, which answer as the methods do; anything else
// calls the method or compares through Python, exactly as Python code would.
#include "internal.h"

#include <cstring>

namespace py {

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

}  // namespace py
