// Errors: a Python exception caught in C++ as py::Error, and C++ exceptions turned back into
// Python errors at every entry point from Python.
//
// The rule that makes it safe: an Error takes the pending Python error over whole (type, value,
// traceback), so none is left pending behind a C++ exception; restore() puts it back only where
// the layer returns to Python (guard, translate_current_exception) or reports it (print_error).
// A forced unwind (a thread ended while the interpreter exits) is never caught here, and no
// function here that calls Python is noexcept: the unwind must reach the thread's start, and a
// noexcept frame on its way aborts the process. what() is noexcept by its base class: it
// describes the error ("Type: value", made when first asked, as many errors are dropped unseen)
// only where the thread cannot be ended meanwhile, and gives a fixed text on a thread that the
// interpreter's exit may end (std::terminate's handler asks there, without the GIL).
#include "internal.h"

#include <new>
#include <stdexcept>
#include <string>

namespace py {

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
        // Only where Python is in reach: std::terminate's handler may ask on a thread that the
        // interpreter's exit is ending, without the GIL.
        try {
            auto run = [](void* self) {
                const Error& e = *static_cast<const Error*>(self);
                e.message_ = describe(e.type_, e.value_);
            };
            if (!detail::run_unless_exiting(run, const_cast<Error*>(this))) return "Python error";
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

PyObject* translate_current_exception() {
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

void print_error(const Error& e, const Ref& where) {
    e.restore();
    PyErr_WriteUnraisable(where.get());
}

}  // namespace py
