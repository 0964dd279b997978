// Parameter lists given as Python source ("self, n, pow=0"), split here into their parameters,
// once per distinct list, and the defaults of each function made from one.
//
// The rules that make it safe: a list is parsed here only in the forms whose meaning is plain
// (names, defaults, *args, a bare *, keyword-only parameters, **kwargs), checked as Python
// checks them; anything else (annotations, "/", anything malformed) goes to Python whole as a
// prototype `lambda <params>: None`, which gives Python's own errors and layout. A default is
// made here only when it is a plain constant (a number, a quoted text without escapes, None,
// True, False, an empty list, dict or tuple), a list of such constants, or a name called on one
// (_('Title'), the name looked up when the function is made, as Python evaluates it); any other
// default is evaluated by Python in the defining module's globals. Defaults are made once per
// function, when it is made, left to right: a default list is shared by the calls of one
// function, as in a def statement, and each function has its own.
#include "internal.h"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace py::detail {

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
    // No keyword begins with h, j, k, m, q, s, u, v, x, z or a capital but F, N, T.
    static constexpr std::string_view starts = "FNTabcdefgilnoprtwy";
    if (starts.find(s[0]) == std::string_view::npos) return true;
    for (std::string_view k : keywords) {
        if (k.size() == s.size() && k[0] == s[0] && k == s) return false;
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
    parts.reserve(12);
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

// A dict's item; null when it has none. A key's own __eq__ may run in the lookup (and change
// the dicts): the item is held at once, and an error it raises goes on, as from Python's own
// name lookup.
Ref dict_item(const Ref& d, PyObject* key) {
    PyObject* v = PyDict_GetItemWithError(d.get(), key);
    if (!v && PyErr_Occurred()) throw_pending();
    return Ref::borrow_or_null(v);
}

// The value of `name` as Python's name lookup in these globals finds it (the globals, then
// their __builtins__); null when neither has it.
Ref global_name(const Ref& globals, PyObject* name) {
    if (!globals.is_dict()) return Ref();
    if (Ref v = dict_item(globals, name)) return v;
    Ref builtins = dict_item(globals, detail::name("__builtins__").get());
    if (builtins && PyModule_Check(builtins.get())) builtins = Ref::borrow(PyModule_GetDict(builtins.get()));
    return builtins && builtins.is_dict() ? dict_item(builtins, name) : Ref();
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
        if (Ref callee = global_name(globals, d.callee))
            return Ref::steal(PyObject_CallFunctionObjArgs(callee.get(), d.value, nullptr));
        break;  // not defined: Python's own NameError
    case Default::evaluated:
        break;
    }
    return builtin("eval")(str(d.source), globals);
}

PyObject* interned_name(std::string_view n) {
    PyObject* s = PyUnicode_FromStringAndSize(n.data(), static_cast<Py_ssize_t>(n.size()));
    if (!s) throw_pending();
    PyUnicode_InternInPlace(&s);
    return s;
}

// The parsed layout of a list; a list the parser does not take is kept unparsed (for Python).
void parse_layout(ParameterLayout& l) {
    std::vector<Param> params;
    params.reserve(12);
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

const ParameterLayout& layout_of(std::string_view signature) {
    static auto* layouts = new std::unordered_map<std::string_view, ParameterLayout*>();
    auto found = layouts->find(signature);
    if (found != layouts->end()) return *found->second;
    auto l = std::make_unique<ParameterLayout>();
    l->text = std::string(signature);
    parse_layout(*l);
    ParameterLayout* kept = l.release();
    layouts->emplace(kept->text, kept);
    return *kept;
}

}  // namespace

const ParameterLayout& parameter_layout(std::string_view signature) { return layout_of(signature); }

void make_defaults(const ParameterLayout& l, const Ref& globals, Ref& defaults, Ref& kwdefaults) {
    if (l.defaults.empty()) return;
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

}  // namespace py::detail
