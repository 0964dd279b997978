// Function objects with C++ bodies that behave like Python functions, and class creation.
//
// The parameter list of a function is given as Python source ("self, n, pow=0"). It is split
// here into its parameters, once per distinct list. A default that is a plain constant (a number,
// a quoted text without escapes, None, True, False, an empty list, dict or tuple), a list of
// such constants, or a name called on one (_('Title')) is made here; any other one is evaluated
// by Python in the defining module's globals. Each default is made once, when the function is
// made, so a default list is shared by all calls, as in a def statement. A list this parser does
// not take (annotations, "/", anything malformed) goes to Python whole as a prototype
// `lambda <params>: None`, which gives Python's own errors and layout.
#include "pyglue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace py {

namespace {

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

PyTypeObject* function_type = nullptr;
PyObject* method_type = nullptr;  // types.MethodType

FunctionObject* as_fn(PyObject* o) { return reinterpret_cast<FunctionObject*>(o); }

// "Class.name" for a method, made the first time it is asked for (most never are).
PyObject* qualname_of(FunctionObject* f) {
    if (!f->qualname) f->qualname = PyUnicode_FromFormat("%U.%U", f->owner, f->name);
    return f->qualname;
}

// Python names a function by its qualified name in the errors of its calls.
std::string fn_name(FunctionObject* f) {
    if (!qualname_of(f)) throw_pending();
    return Ref::borrow(f->qualname).as_text();
}

[[noreturn]] void type_error(FunctionObject* f, const std::string& what) {
    raise(PyExc_TypeError, fn_name(f) + "() " + what);
}

std::string plural(Py_ssize_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += (i + 1 == names.size()) ? (names.size() > 2 ? ", and " : " and ") : ", ";
        out += "'" + names[i] + "'";
    }
    return out;
}

// Binds call arguments to the parameter layout of the function the way Python does, with
// Python's checks in Python's order and its messages. `argv` holds the `nargs` positional
// arguments (borrowed); the bound values go into `bound`, which has one empty slot per
// parameter (positional, keyword-only, *args, **kwargs).
void bind_arguments(FunctionObject* f, PyObject* const* argv, Py_ssize_t nargs, PyObject* kwargs, Ref* bound) {
    const Py_ssize_t npos = f->argcount;
    const Py_ssize_t nkwo = f->kwonlycount;
    const Py_ssize_t ndef = f->defaults ? PyTuple_Size(f->defaults) : 0;
    const bool has_keywords = kwargs && PyDict_Size(kwargs) > 0;

    for (Py_ssize_t i = 0; i < nargs && i < npos; ++i) bound[i] = Ref::borrow(argv[i]);
    // The common call: positional arguments only, each parameter given or defaulted.
    if (!has_keywords && nkwo == 0 && !f->varargs && !f->varkw && nargs <= npos && nargs >= npos - ndef) {
        for (Py_ssize_t i = nargs; i < npos; ++i) bound[i] = Ref::borrow(PyTuple_GetItem(f->defaults, i - (npos - ndef)));
        return;
    }
    if (f->varargs) {
        if (nargs > npos) {
            Ref rest = Ref::steal(PyTuple_New(nargs - npos));
            for (Py_ssize_t i = npos; i < nargs; ++i) {
                Py_INCREF(argv[i]);
                PyTuple_SetItem(rest.get(), i - npos, argv[i]);
            }
            bound[npos + nkwo] = rest;
        } else {
            bound[npos + nkwo] = tuple({});
        }
    }

    Ref extra;
    if (f->varkw) extra = dict();
    if (has_keywords) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        // As a call of a Python function: the keywords are checked as a whole before any is bound.
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!PyUnicode_Check(key)) raise(PyExc_TypeError, "keywords must be strings");
        }
        pos = 0;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            Py_ssize_t slot = -1;
            for (Py_ssize_t i = 0; i < npos + nkwo && slot < 0; ++i) {
                if (PyTuple_GetItem(f->varnames, i) == key) slot = i;  // the same interned name
            }
            for (Py_ssize_t i = 0; i < npos + nkwo && slot < 0; ++i) {
                int r = PyObject_RichCompareBool(PyTuple_GetItem(f->varnames, i), key, Py_EQ);
                if (r < 0) throw_pending();
                if (r) slot = i;
            }
            if (slot < 0) {
                if (!f->varkw)
                    type_error(f, "got an unexpected keyword argument '" + Ref::borrow(key).str() + "'");
                extra.set_item(Ref::borrow(key), Ref::borrow(value));
                continue;
            }
            if (bound[slot])
                type_error(f, "got multiple values for argument '" + Ref::borrow(key).str() + "'");
            bound[slot] = Ref::borrow(value);
        }
    }
    if (f->varkw) bound[npos + nkwo + f->varargs] = extra;

    if (nargs > npos && !f->varargs) {
        Py_ssize_t kwonly_given = 0;
        for (Py_ssize_t i = npos; i < npos + nkwo; ++i) kwonly_given += bound[i] ? 1 : 0;
        const std::string sig = ndef ? "from " + std::to_string(npos - ndef) + " to " + std::to_string(npos)
                                     : std::to_string(npos);
        const bool plural = ndef ? true : npos != 1;
        std::string kwonly_sig;
        if (kwonly_given)
            kwonly_sig = std::string(" positional argument") + (nargs != 1 ? "s" : "") + " (and " +
                         std::to_string(kwonly_given) + " keyword-only argument" + (kwonly_given != 1 ? "s" : "") + ")";
        type_error(f, "takes " + sig + " positional argument" + (plural ? "s" : "") + " but " +
                          std::to_string(nargs) + kwonly_sig + (nargs == 1 && !kwonly_given ? " was" : " were") +
                          " given");
    }

    // Defaults of positional parameters align with the last ones.
    std::vector<std::string> missing;
    for (Py_ssize_t i = 0; i < npos; ++i) {
        if (bound[i]) continue;
        Py_ssize_t d = i - (npos - ndef);
        if (d >= 0)
            bound[i] = Ref::borrow(PyTuple_GetItem(f->defaults, d));
        else
            missing.push_back(Ref::borrow(PyTuple_GetItem(f->varnames, i)).as_text());
    }
    if (!missing.empty())
        type_error(f, "missing " + plural(static_cast<Py_ssize_t>(missing.size()), "required positional argument") +
                          ": " + quoted_list(missing));
    for (Py_ssize_t i = npos; i < npos + nkwo; ++i) {
        if (bound[i]) continue;
        PyObject* name = PyTuple_GetItem(f->varnames, i);
        PyObject* d = f->kwdefaults ? PyDict_GetItem(f->kwdefaults, name) : nullptr;
        if (d)
            bound[i] = Ref::borrow(d);
        else
            missing.push_back(Ref::borrow(name).as_text());
    }
    if (!missing.empty())
        type_error(f, "missing " + plural(static_cast<Py_ssize_t>(missing.size()), "required keyword-only argument") +
                          ": " + quoted_list(missing));
}

size_t bound_count(FunctionObject* f) {
    return static_cast<size_t>(f->argcount + f->kwonlycount + f->varargs + f->varkw);
}

// Runs the body on arguments given as an array (borrowed), the way a call from Python does.
Ref run_body(FunctionObject* f, PyObject* const* argv, Py_ssize_t nargs, PyObject* kwargs) {
    Call c(bound_count(f), Ref::borrow(f->globals), Ref::borrow(f->varnames));
    bind_arguments(f, argv, nargs, kwargs, c.data());
    Ref r = f->plain ? f->plain(c) : (*f->body)(c);
    return r ? r : None();
}

PyObject* fn_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_fn(self);
        const Py_ssize_t nargs = PyTuple_Size(args);
        constexpr Py_ssize_t kOnStack = 8;
        PyObject* on_stack[kOnStack];
        std::vector<PyObject*> on_heap;
        PyObject** argv = on_stack;
        if (nargs > kOnStack) {
            on_heap.resize(static_cast<size_t>(nargs));
            argv = on_heap.data();
        }
        for (Py_ssize_t i = 0; i < nargs; ++i) argv[i] = PyTuple_GetItem(args, i);  // the tuple keeps them
        return run_body(f, argv, nargs, kwargs).release();
    });
}

PyObject* fn_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (!obj || obj == Py_None) {
        Py_INCREF(self);
        return self;
    }
    return PyObject_CallFunctionObjArgs(method_type, self, obj, nullptr);
}

int fn_traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* f = as_fn(self);
    Py_VISIT(Py_TYPE(self));  // a heap type is owned by its instances
    Py_VISIT(f->globals);
    Py_VISIT(f->proto);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    return 0;
}

int fn_clear(PyObject* self) {
    FunctionObject* f = as_fn(self);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->proto);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    return 0;
}

void fn_dealloc(PyObject* self) {
    FunctionObject* f = as_fn(self);
    PyObject_GC_UnTrack(self);
    fn_clear(self);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    Py_CLEAR(f->owner);
    Py_CLEAR(f->varnames);
    delete f->body;
    f->body = nullptr;
    PyTypeObject* tp = Py_TYPE(self);
    auto tp_free = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
    tp_free(self);
    Py_DECREF(tp);
}

PyObject* fn_repr(PyObject* self) {
    FunctionObject* f = as_fn(self);
    if (!qualname_of(f)) return nullptr;
    return PyUnicode_FromFormat("<function %U>", f->qualname);
}

PyObject* get_name(PyObject* self, void*) { Py_INCREF(as_fn(self)->name); return as_fn(self)->name; }
PyObject* get_qualname(PyObject* self, void*) {
    PyObject* q = qualname_of(as_fn(self));
    Py_XINCREF(q);
    return q;
}
PyObject* get_defaults(PyObject* self, void*) {
    PyObject* d = as_fn(self)->defaults;
    if (!d) Py_RETURN_NONE;
    Py_INCREF(d);
    return d;
}
PyObject* get_kwdefaults(PyObject* self, void*) {
    PyObject* d = as_fn(self)->kwdefaults;
    if (!d) Py_RETURN_NONE;
    Py_INCREF(d);
    return d;
}

// The parameter list without its defaults, as Python source: "self, n, *args, k, **kw".
std::string bare_parameter_list(FunctionObject* f) {
    std::string out;
    const Py_ssize_t npos = f->argcount, nkwo = f->kwonlycount;
    auto name_at = [&](Py_ssize_t i) { return Ref::borrow(PyTuple_GetItem(f->varnames, i)).as_text(); };
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    for (Py_ssize_t i = 0; i < npos; ++i) add(name_at(i));
    if (f->varargs)
        add("*" + name_at(npos + nkwo));
    else if (nkwo)
        add("*");
    for (Py_ssize_t i = npos; i < npos + nkwo; ++i) add(name_at(i));
    if (f->varkw) add("**" + name_at(npos + nkwo + f->varargs));
    return out;
}

// The prototype: Python's when it parsed the list, else one made from the layout when first
// asked (for __code__), without defaults.
Ref prototype(FunctionObject* f) {
    if (!f->proto) f->proto = builtin("eval")(str("lambda " + bare_parameter_list(f) + ": None"), Ref::borrow(f->globals)).release();
    return Ref::borrow(f->proto);
}

PyObject* get_code(PyObject* self, void*) {
    return guard([&]() -> PyObject* { return prototype(as_fn(self)).attr("__code__").release(); });
}

PyObject* get_module(PyObject* self, void*) {
    FunctionObject* f = as_fn(self);
    PyObject* m = f->globals ? PyDict_GetItemString(f->globals, "__name__") : nullptr;
    if (!m) Py_RETURN_NONE;
    Py_INCREF(m);
    return m;
}
PyObject* get_globals(PyObject* self, void*) {
    FunctionObject* f = as_fn(self);
    if (!f->globals) Py_RETURN_NONE;
    Py_INCREF(f->globals);
    return f->globals;
}
PyObject* get_doc(PyObject*, void*) { Py_RETURN_NONE; }
PyObject* get_signature(PyObject* self, void*) {
    return guard([&]() -> PyObject* {
        FunctionObject* f = as_fn(self);
        Ref inspect = import("inspect");
        if (f->python_layout) return inspect.attr("signature")(Ref::borrow(f->proto)).release();
        Ref parameter = inspect.attr("Parameter");
        const Py_ssize_t npos = f->argcount, nkwo = f->kwonlycount;
        const Py_ssize_t ndef = f->defaults ? PyTuple_Size(f->defaults) : 0;
        std::vector<Ref> params;
        auto name_at = [&](Py_ssize_t i) { return Ref::borrow(PyTuple_GetItem(f->varnames, i)); };
        for (Py_ssize_t i = 0; i < npos; ++i) {
            Ref kind = parameter.attr("POSITIONAL_OR_KEYWORD");
            const Py_ssize_t d = i - (npos - ndef);
            if (d >= 0)
                params.push_back(parameter(name_at(i), kind, kw("default", Ref::borrow(PyTuple_GetItem(f->defaults, d)))));
            else
                params.push_back(parameter(name_at(i), kind));
        }
        if (f->varargs) params.push_back(parameter(name_at(npos + nkwo), parameter.attr("VAR_POSITIONAL")));
        for (Py_ssize_t i = npos; i < npos + nkwo; ++i) {
            Ref kind = parameter.attr("KEYWORD_ONLY");
            PyObject* d = f->kwdefaults ? PyDict_GetItem(f->kwdefaults, PyTuple_GetItem(f->varnames, i)) : nullptr;
            if (d)
                params.push_back(parameter(name_at(i), kind, kw("default", Ref::borrow(d))));
            else
                params.push_back(parameter(name_at(i), kind));
        }
        if (f->varkw) params.push_back(parameter(name_at(npos + nkwo + f->varargs), parameter.attr("VAR_KEYWORD")));
        return inspect.attr("Signature")(list(params)).release();
    });
}

PyGetSetDef fn_getset[] = {
    {"__name__", get_name, nullptr, nullptr, nullptr},
    {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
    {"__module__", get_module, nullptr, nullptr, nullptr},
    {"__doc__", get_doc, nullptr, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__defaults__", get_defaults, nullptr, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, nullptr, nullptr, nullptr},
    {"__code__", get_code, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot fn_slots[] = {
    {Py_tp_call, reinterpret_cast<void*>(fn_call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(fn_descr_get)},
    {Py_tp_dealloc, reinterpret_cast<void*>(fn_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(fn_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(fn_clear)},
    {Py_tp_repr, reinterpret_cast<void*>(fn_repr)},
    {Py_tp_getset, fn_getset},
    {0, nullptr},
};

PyType_Spec fn_spec = {
    "pyglue.function",
    static_cast<int>(sizeof(FunctionObject)),
    0,
    // A method descriptor: obj.m(...) calls it with obj first, without making a bound method.
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_METHOD_DESCRIPTOR,
    fn_slots,
};

void ensure_types() {
    if (!function_type) {
        function_type = reinterpret_cast<PyTypeObject*>(Ref::steal(PyType_FromSpec(&fn_spec)).release());
    }
    if (!method_type) method_type = import("types").attr("MethodType").release();
}

}  // namespace

namespace {

// One parameter of a parameter list, as written: views into the list's text.
struct Param {
    enum Kind { positional, keyword_only, var_positional, var_keyword } kind = positional;
    std::string_view name;
    std::string_view default_source;  // empty: no default
};

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool is_ascii_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Character classes of the parser, one table lookup per character.
enum CharClass : unsigned char { kOther = 0, kNameChar = 1, kSplitStop = 2 };
constexpr std::array<unsigned char, 256> make_char_classes() {
    std::array<unsigned char, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kNameChar;
    t['_'] = kNameChar;
    for (char c : {'\'', '"', '\\', '(', ')', '[', ']', '{', '}', ','}) t[static_cast<unsigned char>(c)] = kSplitStop;
    return t;
}
constexpr std::array<unsigned char, 256> kCharClasses = make_char_classes();
bool is_name_char(char ch) { return kCharClasses[static_cast<unsigned char>(ch)] == kNameChar; }

bool is_identifier(std::string_view s) {
    static constexpr std::string_view keywords[] = {
        "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def",
        "del", "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is",
        "lambda", "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield"};
    if (s.empty() || is_ascii_digit(s[0])) return false;
    for (char ch : s) {
        if (!is_name_char(ch)) return false;  // ASCII names only here
    }
    if (s.size() < 2 || s.size() > 8) return true;  // no keyword is shorter or longer
    for (std::string_view k : keywords) {
        if (k[0] == s[0] && k == s) return false;
    }
    return true;
}

// Splits a list at its top-level commas (not inside brackets or quotes) into views of it.
// False when the brackets or quotes do not close.
bool split_top_level(std::string_view sig, std::vector<std::string_view>& parts) {
    int depth = 0;
    char quote = 0;
    size_t start = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        const char ch = sig[i];
        if (kCharClasses[static_cast<unsigned char>(ch)] != kSplitStop) continue;
        if (quote) {
            if (ch == '\\' && i + 1 < sig.size()) ++i;
            else if (ch == quote) quote = 0;
            continue;
        }
        if (ch == '\'' || ch == '"') quote = ch;
        else if (ch == '(' || ch == '[' || ch == '{') ++depth;
        else if (ch == ')' || ch == ']' || ch == '}') {
            if (--depth < 0) return false;
        } else if (ch == ',' && depth == 0) {
            parts.push_back(sig.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quote || depth) return false;
    parts.push_back(sig.substr(start));
    return true;
}

// The parameters of a list in the forms this parser takes, checked as Python checks them.
// False sends the whole list to Python (which also gives Python's own error for a bad one).
bool parse_parameters(std::string_view sig, std::vector<Param>& out) {
    std::vector<std::string_view> parts;
    if (!split_top_level(sig, parts)) return false;
    if (parts.size() == 1 && trimmed(parts[0]).empty()) return true;     // no parameters
    if (parts.size() > 1 && trimmed(parts.back()).empty()) parts.pop_back();  // a trailing comma
    bool keyword_only = false, bare_star = false, seen_default = false, seen_varkw = false;
    for (std::string_view raw : parts) {
        const std::string_view part = trimmed(raw);
        if (seen_varkw || part.empty()) return false;
        Param p;
        if (part == "*") {
            if (keyword_only) return false;
            keyword_only = bare_star = true;
            continue;
        }
        if (part.substr(0, 2) == "**") {
            p.kind = Param::var_keyword;
            p.name = trimmed(part.substr(2));
            seen_varkw = true;
        } else if (part[0] == '*') {
            if (keyword_only) return false;
            p.kind = Param::var_positional;
            p.name = trimmed(part.substr(1));
            keyword_only = true;
        } else {
            const size_t eq = part.find('=');
            p.name = trimmed(part.substr(0, eq));
            if (eq != std::string_view::npos) {
                p.default_source = trimmed(part.substr(eq + 1));
                if (p.default_source.empty()) return false;
            }
            if (keyword_only) {
                p.kind = Param::keyword_only;
                bare_star = false;
            } else if (!p.default_source.empty()) {
                seen_default = true;
            } else if (seen_default) {
                return false;  // a parameter without a default after one with
            }
        }
        if (!is_identifier(p.name)) return false;
        for (const Param& q : out) {
            if (q.name == p.name) return false;
        }
        out.push_back(p);
    }
    return !bare_star;  // a bare * must be followed by a keyword-only parameter
}

bool is_number_text(std::string_view s, bool& is_float) {
    size_t i = (s[0] == '-') ? 1 : 0;
    size_t digits = 0, frac = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
    is_float = false;
    if (i < s.size() && s[i] == '.') {
        is_float = true;
        ++i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++frac;
    }
    if (digits + frac == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        is_float = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++exp;
        if (!exp) return false;
    }
    if (i != s.size()) return false;
    // 007 is not a Python integer; leave such texts to Python.
    const size_t first = (s[0] == '-') ? 1 : 0;
    if (!is_float && digits > 1 && s[first] == '0') return false;
    return true;
}

// A plain constant (None, True, False, (), a number, a quoted text without escapes), made here;
// null for anything else (no error set). Constants are immutable, so one object serves every
// function of the list.
PyObject* constant_value(std::string_view src) {
    if (src == "None") return Py_NewRef(Py_None);
    if (src == "True") return Py_NewRef(Py_True);
    if (src == "False") return Py_NewRef(Py_False);
    if (src == "()") return PyTuple_New(0);
    const char q = src[0];
    if ((q == '\'' || q == '"') && src.size() >= 2 && src.back() == q &&
        src.find('\\') == std::string_view::npos && src.find(q, 1) == src.size() - 1) {
        PyObject* made = PyUnicode_DecodeUTF8(src.data() + 1, static_cast<Py_ssize_t>(src.size() - 2), nullptr);
        if (!made) PyErr_Clear();  // not UTF-8: Python says what is wrong with it
        return made;
    }
    bool is_float = false;
    if (is_number_text(src, is_float)) {
        const std::string text(src);
        if (is_float) {
            Ref s = str(text);
            return PyFloat_FromString(s.get());
        }
        return PyLong_FromString(text.c_str(), nullptr, 10);
    }
    return nullptr;
}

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

// A list display of plain constants ("['', 'Ki']"): their tuple, else null.
PyObject* constant_items(std::string_view src) {
    if (src.size() < 2 || src.front() != '[' || src.back() != ']') return nullptr;
    std::vector<std::string_view> items;
    if (!split_top_level(src.substr(1, src.size() - 2), items)) return nullptr;
    if (items.size() > 1 && trimmed(items.back()).empty()) items.pop_back();  // a trailing comma
    Ref out = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string_view item = trimmed(items[i]);
        PyObject* v = item.empty() ? nullptr : constant_value(item);
        if (!v) return nullptr;
        PyTuple_SetItem(out.get(), static_cast<Py_ssize_t>(i), v);
    }
    return out.release();
}

Default make_default(std::string_view src) {
    Default d;
    if (src == "[]") {
        d.kind = Default::empty_list;
    } else if (src == "{}") {
        d.kind = Default::empty_dict;
    } else if ((d.value = constant_value(src))) {
        d.kind = Default::constant;
    } else if ((d.value = constant_items(src))) {
        d.kind = Default::constant_list;
    } else {
        // name(constant), such as a translated text _('...'): the name is looked up and
        // called when the function is made, as Python evaluates it.
        const size_t open = src.find('(');
        if (open != std::string_view::npos && src.back() == ')' && is_identifier(trimmed(src.substr(0, open)))) {
            const std::string_view arg = trimmed(src.substr(open + 1, src.size() - open - 2));
            if (!arg.empty() && (d.value = constant_value(arg))) {
                const std::string callee(trimmed(src.substr(0, open)));
                d.callee = PyUnicode_InternFromString(callee.c_str());
                if (!d.callee) throw_pending();
                d.kind = Default::global_call;
                d.source = std::string(src);
                return d;
            }
        }
        d.kind = Default::evaluated;
        d.source = std::string(src);
    }
    return d;
}

// The value of `name` as Python's name lookup in these globals finds it (the globals, then
// their __builtins__), borrowed; null when neither has it (no error set).
PyObject* global_name(const Ref& globals, PyObject* name) {
    if (!globals.is_dict()) return nullptr;
    if (PyObject* v = PyDict_GetItem(globals.get(), name)) return v;
    PyObject* builtins = PyDict_GetItemString(globals.get(), "__builtins__");
    if (builtins && PyModule_Check(builtins)) builtins = PyModule_GetDict(builtins);
    return builtins && PyDict_Check(builtins) ? PyDict_GetItem(builtins, name) : nullptr;
}

Ref default_value(const Default& d, const Ref& globals) {
    switch (d.kind) {
    case Default::constant:
        return Ref::borrow(d.value);
    case Default::empty_list:
        return Ref::steal(PyList_New(0));
    case Default::empty_dict:
        return dict();
    case Default::constant_list: {
        const Py_ssize_t n = PyTuple_Size(d.value);
        Ref l = Ref::steal(PyList_New(n));
        for (Py_ssize_t i = 0; i < n; ++i) PyList_SetItem(l.get(), i, Py_NewRef(PyTuple_GetItem(d.value, i)));
        return l;
    }
    case Default::global_call:
        if (PyObject* callee = global_name(globals, d.callee))
            return Ref::steal(PyObject_CallFunctionObjArgs(callee, d.value, nullptr));
        break;  // not defined: Python's own NameError
    case Default::evaluated:
        break;
    }
    return builtin("eval")(str(d.source), globals);
}

allocfunc function_alloc = nullptr;

// A new function object named `name` (a str); `owner`, the class's qualified name, or null for
// a function of its own (then the qualified name is the name). The body is a plain function,
// or else taken from `body`.
FunctionObject* new_function(const Ref& globals, const Ref& name, const Ref& owner, PlainBody plain, Body* body,
                             Ref& obj) {
    if (!function_alloc) function_alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(function_type, Py_tp_alloc));
    PyObject* o = function_alloc(function_type, 0);
    if (!o) throw_pending();
    obj = Ref::steal_or_null(o);
    FunctionObject* f = as_fn(o);
    f->plain = plain;
    if (!plain) f->body = new Body(std::move(*body));
    f->name = name.new_ref();
    if (owner)
        f->owner = owner.new_ref();
    else
        f->qualname = name.new_ref();
    f->globals = globals.new_ref();
    return f;
}

// The layout taken from a prototype lambda that Python made from the list.
Ref def_through_python(const Ref& globals, const Ref& name, std::string_view signature, PlainBody plain,
                       Body* body, const Ref& owner) {
    Ref proto = builtin("eval")(str("lambda " + std::string(signature) + ": None"), globals);
    Ref code = proto.attr("__code__");
    const long long flags = code.attr("co_flags").as_long();
    const long long argcount = code.attr("co_argcount").as_long();
    const long long kwonly = code.attr("co_kwonlyargcount").as_long();
    const int varargs = (flags & 0x04) ? 1 : 0;  // CO_VARARGS
    const int varkw = (flags & 0x08) ? 1 : 0;    // CO_VARKEYWORDS
    Ref allnames = code.attr("co_varnames");
    Ref varnames = Ref::steal(PyTuple_GetSlice(allnames.get(), 0, argcount + kwonly + varargs + varkw));
    Ref defaults = proto.attr("__defaults__");
    Ref kwdefaults = proto.attr("__kwdefaults__");

    Ref obj;
    FunctionObject* f = new_function(globals, name, owner, plain, body, obj);
    f->proto = proto.new_ref();
    f->python_layout = 1;
    f->varnames = varnames.release();
    f->defaults = defaults.is_none() ? nullptr : defaults.release();
    f->kwdefaults = kwdefaults.is_none() ? nullptr : kwdefaults.release();
    f->argcount = static_cast<Py_ssize_t>(argcount);
    f->kwonlycount = static_cast<Py_ssize_t>(kwonly);
    f->varargs = varargs;
    f->varkw = varkw;
    return obj;
}

// A parameter list as parsed here, kept per text for good: most methods share a few lists
// ("self", "self, session"), and the names tuple is immutable, so every function of one list
// shares it. The defaults are made anew for each function as a def statement makes them
// (constants aside, which are immutable).
struct Layout {
    std::string text;            // the list itself (the table's key views it)
    bool parsed = false;         // false: the list goes to Python whole
    PyObject* varnames = nullptr;  // positional, keyword-only, [*args], [**kwargs]
    Py_ssize_t argcount = 0, kwonly = 0, positional_defaults = 0;
    int varargs = 0, varkw = 0;
    std::vector<Default> defaults;  // left to right, as Python evaluates them
};

PyObject* interned_name(std::string_view n) {
    PyObject* s = PyUnicode_FromStringAndSize(n.data(), static_cast<Py_ssize_t>(n.size()));
    if (!s) throw_pending();
    PyUnicode_InternInPlace(&s);
    return s;
}

// The parsed layout of a list; a list the parser does not take is kept unparsed (for Python).
void parse_layout(Layout& l) {
    std::vector<Param> params;
    if (!parse_parameters(l.text, params)) return;
    const Param* varargs = nullptr;
    const Param* varkw = nullptr;
    for (const Param& p : params) {
        if (p.kind == Param::positional) ++l.argcount;
        else if (p.kind == Param::keyword_only) ++l.kwonly;
        else if (p.kind == Param::var_positional) varargs = &p;
        else varkw = &p;
    }
    l.varargs = varargs ? 1 : 0;
    l.varkw = varkw ? 1 : 0;
    Ref names = Ref::steal(PyTuple_New(l.argcount + l.kwonly + l.varargs + l.varkw));
    Py_ssize_t positional = 0, keyword = l.argcount;
    for (const Param& p : params) {
        if (p.kind == Param::positional) {
            PyTuple_SetItem(names.get(), positional++, interned_name(p.name));
            if (!p.default_source.empty()) {
                l.defaults.push_back(make_default(p.default_source));
                ++l.positional_defaults;
            }
        } else if (p.kind == Param::keyword_only) {
            PyObject* key = interned_name(p.name);
            PyTuple_SetItem(names.get(), keyword++, key);
            if (!p.default_source.empty()) {
                l.defaults.push_back(make_default(p.default_source));
                l.defaults.back().keyword = key;  // held by the names tuple, kept with the layout
            }
        }
    }
    if (varargs) PyTuple_SetItem(names.get(), keyword++, interned_name(varargs->name));
    if (varkw) PyTuple_SetItem(names.get(), keyword, interned_name(varkw->name));
    l.varnames = names.release();
    l.parsed = true;
}

const Layout& layout_of(std::string_view signature) {
    static auto* layouts = new std::unordered_map<std::string_view, Layout*>();
    auto found = layouts->find(signature);
    if (found != layouts->end()) return *found->second;
    auto l = std::make_unique<Layout>();
    l->text = std::string(signature);
    parse_layout(*l);
    Layout* kept = l.release();
    layouts->emplace(kept->text, kept);
    return *kept;
}

Ref make_function(const Ref& globals, const Ref& name, std::string_view signature, PlainBody plain, Body* body,
                  const Ref& owner) {
    ensure_types();
    const Layout& l = layout_of(signature);
    if (!l.parsed) return def_through_python(globals, name, signature, plain, body, owner);

    // Defaults left to right, as Python evaluates them.
    Ref defaults, kwdefaults;
    if (!l.defaults.empty()) {
        if (l.positional_defaults) defaults = Ref::steal(PyTuple_New(l.positional_defaults));
        Py_ssize_t positional = 0;
        for (const Default& d : l.defaults) {
            Ref v = default_value(d, globals);
            if (!d.keyword) {
                PyTuple_SetItem(defaults.get(), positional++, v.release());
            } else {
                if (!kwdefaults) kwdefaults = dict();
                if (PyDict_SetItem(kwdefaults.get(), d.keyword, v.get()) < 0) throw_pending();
            }
        }
    }

    Ref obj;
    FunctionObject* f = new_function(globals, name, owner, plain, body, obj);
    f->proto = nullptr;
    f->python_layout = 0;
    Py_INCREF(l.varnames);
    f->varnames = l.varnames;
    f->defaults = defaults ? defaults.release() : nullptr;
    f->kwdefaults = kwdefaults ? kwdefaults.release() : nullptr;
    f->argcount = l.argcount;
    f->kwonlycount = l.kwonly;
    f->varargs = l.varargs;
    f->varkw = l.varkw;
    return obj;
}

// A body given as a std::function: a plain function in it is kept as one.
Ref make_function(const Ref& globals, const Ref& name, std::string_view signature, Body& body, const Ref& owner) {
    if (const PlainBody* plain = body.target<PlainBody>())
        return make_function(globals, name, signature, *plain, nullptr, owner);
    return make_function(globals, name, signature, nullptr, &body, owner);
}

Ref interned(const char* text) {
    PyObject* s = PyUnicode_InternFromString(text);
    if (!s) throw_pending();
    return Ref::steal(s);
}
Ref interned(const std::string& text) { return interned(text.c_str()); }

}  // namespace

Ref def(const Ref& globals, const std::string& name, const std::string& signature, Body body,
        const std::string& qualname) {
    const Ref n = str(name);
    if (qualname.empty()) return make_function(globals, n, signature, body, Ref());
    // A qualified name given whole: kept as given.
    Ref f = make_function(globals, n, signature, body, Ref());
    FunctionObject* fo = as_fn(f.get());
    PyObject* old = fo->qualname;
    fo->qualname = str(qualname).release();
    Py_XDECREF(old);
    return f;
}

std::string mangle(const std::string& class_name, const std::string& name) {
    if (name.size() < 3 || name.compare(0, 2, "__") != 0) return name;
    if (name.size() >= 4 && name.compare(name.size() - 2, 2, "__") == 0) return name;  // dunder
    if (name.find('.') != std::string::npos) return name;
    size_t i = class_name.find_first_not_of('_');
    if (i == std::string::npos) return name;  // class name of underscores only
    return "_" + class_name.substr(i) + name;
}

namespace {

PyObject* mro_name = nullptr;   // "__mro__", interned once
PyObject* dict_name = nullptr;  // "__dict__", interned once

// Whether PyObject_GenericGetDict on a class gives the class's own namespace (the dict its
// mappingproxy __dict__ shows), as CPython's type objects keep it: checked once on a class made
// for the purpose. Where it does not, no method is called directly.
bool class_dicts_readable() {
    static int readable = -1;
    if (readable >= 0) return readable == 1;
    readable = 0;
    Ref probe_key = Ref::steal(PyUnicode_InternFromString("pyglue_probe"));
    Ref ns = dict();
    Ref marker = Ref::steal(PyList_New(0));
    ns.set_item(probe_key, marker);
    Ref cls = builtin("type")(str("pyglue_probe"), tuple({}), ns);
    PyObject* d = PyObject_GenericGetDict(cls.get(), nullptr);
    if (!d) {
        PyErr_Clear();
        return false;
    }
    Ref own = Ref::steal(d);
    if (!PyDict_Check(d) || PyDict_GetItem(d, probe_key.get()) != marker.get()) return false;
    // Its changes are the class's: an attribute set on the class shows in it.
    Ref later = Ref::steal(PyList_New(0));
    cls.set_attr("pyglue_probe_later", later);
    readable = PyDict_GetItemString(d, "pyglue_probe_later") == later.get() ? 1 : 0;
    return readable == 1;
}

// The attribute `name` as the first class along the method resolution order of `tp` that has
// it holds it, without running its __get__ (what Python's lookup starts from): a new reference,
// null when no class has it. `known` is false when that could not be told without running code
// (then the caller takes Python's way).
Ref class_attribute_as_stored(PyTypeObject* tp, PyObject* name, bool& known) {
    known = false;
    if (!mro_name && !(mro_name = PyUnicode_InternFromString("__mro__"))) throw_pending();
    if (!dict_name && !(dict_name = PyUnicode_InternFromString("__dict__"))) throw_pending();
    Ref mro = Ref::steal_or_null(PyObject_GetAttr(reinterpret_cast<PyObject*>(tp), mro_name));
    if (!mro || !PyTuple_Check(mro.get())) {
        PyErr_Clear();
        return Ref();
    }
    const Py_ssize_t n = PyTuple_Size(mro.get());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* k = PyTuple_GetItem(mro.get(), i);  // borrowed, the tuple holds it
        if (!PyType_Check(k)) return Ref();
        if (PyType_GetFlags(reinterpret_cast<PyTypeObject*>(k)) & Py_TPFLAGS_HEAPTYPE) {
            // A class made by a class statement or type(): its own namespace, read as it is.
            Ref d = Ref::steal_or_null(PyObject_GenericGetDict(k, nullptr));
            if (!d || !PyDict_Check(d.get())) {
                PyErr_Clear();
                return Ref();
            }
            if (PyObject* v = PyDict_GetItemWithError(d.get(), name)) {
                known = true;
                return Ref::borrow(v);
            }
            if (PyErr_Occurred()) {
                PyErr_Clear();
                return Ref();
            }
        } else {
            // A built-in class (object, dict...) holds no function of ours: whether it has the
            // name at all is what counts (its mappingproxy answers without running code).
            Ref proxy = Ref::steal_or_null(PyObject_GetAttr(k, dict_name));
            const int has = proxy ? PySequence_Contains(proxy.get(), name) : -1;
            if (has < 0) {
                PyErr_Clear();
                return Ref();
            }
            if (has) {
                known = true;
                return Ref::steal(PyObject_GetItem(proxy.get(), name));
            }
        }
    }
    known = true;
    return Ref();
}

}  // namespace

bool detail::call_cxx_method(PyObject* self, PyObject* name, const Ref* args, size_t n, Ref& result) {
    constexpr size_t kMaxArguments = 6;
    if (n > kMaxArguments || !function_type) return false;
    // Only where Python's attribute lookup is the generic one, on a class whose metaclass is
    // `type`: then nothing but the classes' own namespaces and the instance's dict decide, and
    // looking at them runs no code of the program.
    PyTypeObject* tp = Py_TYPE(self);
    if (PyType_GetSlot(tp, Py_tp_getattro) != reinterpret_cast<void*>(PyObject_GenericGetAttr) ||
        Py_TYPE(reinterpret_cast<PyObject*>(tp)) != &PyType_Type || !class_dicts_readable())
        return false;
    // The attribute as stored, as the generic lookup finds it first: only a function of ours
    // there (not a descriptor or wrapper handing one out) is the method that a call through
    // Python would run.
    bool known = false;
    Ref found = class_attribute_as_stored(tp, name, known);
    if (!known || !found || Py_TYPE(found.get()) != function_type) return false;
    // An instance attribute of that name comes before a method (ours is no data descriptor).
    PyObject* instance_dict = PyObject_GenericGetDict(self, nullptr);
    if (!instance_dict) {
        PyErr_Clear();
        return false;
    }
    const bool shadowed = PyDict_GetItem(instance_dict, name) != nullptr;
    Py_DECREF(instance_dict);
    if (shadowed) return false;

    FunctionObject* f = as_fn(found.get());
    PyObject* argv[1 + kMaxArguments];
    argv[0] = self;
    for (size_t i = 0; i < n; ++i) argv[i + 1] = args[i].get();
    // As a call through Python: counted against the recursion limit, and C++ errors turned
    // into the Python error they stand for.
    if (Py_EnterRecursiveCall(" while calling a Python object")) throw_pending();
    PyObject* r = guard([&]() -> PyObject* { return run_body(f, argv, static_cast<Py_ssize_t>(n + 1), nullptr).release(); });
    Py_LeaveRecursiveCall();
    result = Ref::steal(r);
    return true;
}

ModuleBuilder::ModuleBuilder(const Ref& module_or_globals)
    : globals_(module_or_globals.is_dict() ? module_or_globals : module_or_globals.attr("__dict__")) {}

ModuleBuilder& ModuleBuilder::def(const std::string& name, const std::string& signature, Body body) {
    Ref key = interned(name);
    if (PyDict_SetItem(globals_.get(), key.get(), make_function(globals_, key, signature, body, Ref()).get()) < 0)
        throw_pending();
    return *this;
}

ModuleBuilder& ModuleBuilder::def(const char* name, const char* signature, PlainBody body) {
    Ref key = interned(name);
    if (PyDict_SetItem(globals_.get(), key.get(), make_function(globals_, key, signature, body, nullptr, Ref()).get()) < 0)
        throw_pending();
    return *this;
}

ModuleBuilder& ModuleBuilder::attr(const std::string& name, const Ref& value) {
    // Bound under an interned str, as an assignment in the module binds it.
    if (PyDict_SetItem(globals_.get(), interned(name).get(), value.get()) < 0) throw_pending();
    return *this;
}

ClassBuilder::ClassBuilder(Ref globals, std::string name, std::vector<Ref> bases)
    : globals_(std::move(globals)), name_(std::move(name)), bases_(std::move(bases)) {}

ClassBuilder& ClassBuilder::def(const std::string& name, const std::string& signature, Body body) {
    if (const PlainBody* plain = body.target<PlainBody>()) return add_method(name, signature, *plain, nullptr);
    return add_method(name, signature, nullptr, &body);
}

ClassBuilder& ClassBuilder::def(const char* name, const char* signature, PlainBody body) {
    return add_method(name, signature, body, nullptr);
}

ClassBuilder& ClassBuilder::add_method(std::string name, std::string_view signature, PlainBody plain, Body* body) {
    // The dict key and __name__ are one interned str unless the name is mangled.
    Ref fname;
    if (name.size() > 2 && name[0] == '_' && name[1] == '_') {
        std::string stored = mangle(name_, name);
        if (stored != name) {
            fname = str(name);
            name = std::move(stored);
        }
    }
    detail::note_method_name(name);
    Ref key = interned(name);
    if (!owner_) owner_ = str(name_);
    ns_.emplace_back(key, make_function(globals_, fname ? fname : key, signature, plain, body, owner_));
    return *this;
}

ClassBuilder& ClassBuilder::staticmethod(const std::string& name, const std::string& signature, Body body) {
    if (!owner_) owner_ = str(name_);
    Ref f = make_function(globals_, str(name), signature, body, owner_);
    ns_.emplace_back(interned(mangle(name_, name)), builtin("staticmethod")(f));
    return *this;
}

ClassBuilder& ClassBuilder::attr(const std::string& name, const Ref& value) {
    ns_.emplace_back(interned(mangle(name_, name)), value);
    return *this;
}

Ref ClassBuilder::build() {
    Ref ns = dict();
    PyObject* modname = PyDict_GetItemString(globals_.get(), "__name__");
    if (modname) ns.set_item("__module__", Ref::borrow(modname));
    ns.set_item("__qualname__", owner_ ? owner_ : str(name_));
    for (const auto& kv : ns_) {
        if (PyDict_SetItem(ns.get(), kv.first.get(), kv.second.get()) < 0) throw_pending();
    }
    Ref bases = tuple(bases_);
    Ref meta = bases_.empty() ? builtin("type") : Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(bases_[0].get())));
    return meta(str(name_), bases, ns);
}

}  // namespace py
