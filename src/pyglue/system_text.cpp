// Texts handed to the system as C strings: the paths and names of file calls, the command line
// of a child process.
//
// The rule that makes it safe: the system reads a C string up to its first NUL, so a text holding
// one would reach it cut there and the call would act on another name than the one given (a
// rename to "bad\0name" would rename to "bad"). Such a text is refused before anything is done,
// with the ValueError that Python's own os functions and subprocess raise for it.
#include "internal.h"

namespace py {

void detail::refuse_embedded_nul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) raise(PyExc_ValueError, "embedded null byte");
}

std::string Ref::as_system_text() const {
    if (!is_str() && !is_bytes())
        raise(PyExc_TypeError, "expected str or bytes, got " + Ref::steal(PyObject_Type(p_)).attr("__name__").str());
    std::string text = is_str() ? as_text() : as_bytes();
    detail::refuse_embedded_nul(text);
    return text;
}

}  // namespace py
