// What the layer's own files share; not part of its API (that is pyglue.h, all of it).
#pragma once
#include "pyglue.h"

#include <string>
#include <string_view>
#include <vector>

namespace py::detail {

// ---- names.cpp
// The interned str of a method name and whether a C++ method of some class has that name
// (cxx_method); borrowed from the name table, so a caller that calls into the program holds it
// first. Null, with an error set, for a text that is no UTF-8.
PyObject* method_name(const char* text, bool& cxx_method);
// A new interned str of the text.
Ref interned(const char* text);
inline Ref interned(const std::string& text) { return interned(text.c_str()); }

// ---- system_text.cpp
// Raises ValueError("embedded null byte") when the text holds a NUL (a C string would cut it).
void refuse_embedded_nul(std::string_view text);

// ---- functions.cpp
// A function object with a C++ body (see functions.cpp).
struct FunctionObject {
    PyObject_HEAD
    PlainBody plain;      // the body, when it is a plain function
    Body* body;           // else this one
    PyObject* name;
    PyObject* qualname;   // made from owner and name when first asked, if null
    PyObject* owner;      // the class's qualified name, or null
    PyObject* globals;
    PyObject* proto;      // the prototype lambda (made when first asked, unless Python parsed the list)
    int python_layout;    // Python parsed the list: the prototype shows the signature
    PyObject* varnames;   // tuple: positional, keyword-only, [*args], [**kwargs]
    PyObject* defaults;   // tuple or None
    PyObject* kwdefaults; // dict or None
    Py_ssize_t argcount;
    Py_ssize_t kwonlycount;
    int varargs;
    int varkw;
};
extern PyTypeObject* function_type;
inline FunctionObject* as_function(PyObject* o) { return reinterpret_cast<FunctionObject*>(o); }
// Runs the body on arguments given as an array (borrowed), as a call from Python does: bound to
// the parameters with Python's checks, then the body; None for a body that returns nothing.
Ref run_body(FunctionObject* f, PyObject* const* argv, Py_ssize_t nargs, PyObject* kwargs);
// A new function object named `name` (an interned str) of the parameter list `signature`, its
// defaults made in `globals`; `owner` is the class's qualified name for a method, else null.
// The body is `plain`, or else taken from `body`.
Ref make_function(const Ref& globals, const Ref& name, std::string_view signature, PlainBody plain, Body* body,
                  const Ref& owner);
// The same with a body given as a std::function (a plain function in it is kept as one).
Ref make_function(const Ref& globals, const Ref& name, std::string_view signature, Body& body, const Ref& owner);

// ---- parameter_lists.cpp
// One default of a parameter list, worked out once per list: how each function of the list
// gets its own value.
struct Default {
    enum Kind {
        constant,       // `value`, shared
        empty_list,     // a new []
        empty_dict,     // a new {}
        constant_list,  // a new list of the items of the tuple `value` ([None, 'a', 1])
        global_call,    // `callee`(`value`): a module-level or builtin name called on a constant
        evaluated,      // `source` evaluated by Python in the module's globals
    } kind = evaluated;
    PyObject* value = nullptr;   // kept for good
    PyObject* callee = nullptr;  // the called name, an interned str (kept)
    std::string source;          // evaluated, global_call: the text as written
    PyObject* keyword = nullptr;  // the keyword-only parameter's name, or null (positional)
};

// A parameter list as parsed here, kept per text for good: most methods share a few lists
// ("self", "self, session"), and the names tuple is immutable, so every function of one list
// shares it. The defaults are made anew for each function as a def statement makes them
// (constants aside, which are immutable).
struct ParameterLayout {
    std::string text;            // the list itself (the table's key views it)
    bool parsed = false;         // false: the list goes to Python whole
    PyObject* varnames = nullptr;  // positional, keyword-only, [*args], [**kwargs]
    Py_ssize_t argcount = 0, kwonly = 0, positional_defaults = 0;
    int varargs = 0, varkw = 0;
    std::vector<Default> defaults;  // left to right, as Python evaluates them
};
// The layout of a parameter list, parsed the first time the list is seen and kept for good.
const ParameterLayout& parameter_layout(std::string_view signature);
// The defaults of a new function of a parsed list, made as a def statement makes them, left to
// right: the positional ones as a tuple, the keyword-only ones as a dict (each null when none).
void make_defaults(const ParameterLayout& l, const Ref& globals, Ref& defaults, Ref& kwdefaults);

// ---- tracebacks.cpp
// Called in a catch block (never for abi::__forced_unwind): the exception being handled goes on
// as the Python error it stands for (see translate_current_exception), with a traceback entry in
// front of its own entries for the code named `name` (a str: a function's qualified name, a
// class's name) of the module whose globals are `globals`, as the frame of a Python function or
// class body adds one. Without a name the error goes on as it is.
[[noreturn]] void rethrow_with_traceback_entry(PyObject* name, PyObject* globals);
// Runs `step`; an exception leaving it goes on with the entry of `name()` (asked only then), as
// above. Nothing is done on the way of a step that succeeds.
template <class Name, class Step> decltype(auto) with_traceback_entry(PyObject* globals, Name&& name, Step&& step) {
    try {
        return step();
    } catch (const abi::__forced_unwind&) {
        throw;  // a thread ended at interpreter exit: nothing here may stop it
    } catch (...) {
        rethrow_with_traceback_entry(name(), globals);
    }
}

// ---- threads.cpp
// Runs f(arg), which calls Python with the GIL held, from code that must not be ended inside it
// (a noexcept function): unless the interpreter exits and this thread may be ended, in which case
// nothing runs and the answer is false. The exit function waits for a run that has begun.
bool run_unless_exiting(void (*f)(void*), void* arg);

}  // namespace py::detail
