// Classes and modules filled from C++: ClassBuilder makes a class as a class statement does,
// type(name, bases, namespace) with the names in the order of their definitions; ModuleBuilder
// binds a module's functions and values at its set-up.
//
// The rule that makes it safe: every name is bound at once, in order, under an interned str (as
// a def or an assignment binds it), so a later definition's defaults see the earlier ones and
// the class is made by the most derived of its bases' metaclasses (`type` without bases; a
// conflict raises Python's TypeError), as for a class statement: its __prepare__ makes the
// namespace before the first name is bound, and the class-creation hooks (__init_subclass__,
// __set_name__, a metaclass's __new__) run when the class is made.
// A private name ("__x") is stored mangled, as Python stores it.
#include "internal.h"

#include <string>

namespace py {

using detail::interned;
using detail::make_function;

std::string mangle(const std::string& class_name, const std::string& name) {
    if (name.size() < 3 || name.compare(0, 2, "__") != 0) return name;
    if (name.size() >= 4 && name.compare(name.size() - 2, 2, "__") == 0) return name;  // dunder
    if (name.find('.') != std::string::npos) return name;
    size_t i = class_name.find_first_not_of('_');
    if (i == std::string::npos) return name;  // class name of underscores only
    return "_" + class_name.substr(i) + name;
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

namespace {

// The metaclass a class statement with these bases uses: the most derived of the bases' types,
// `type` when there are none; TypeError when none of them derives from all the others, with
// Python's text.
Ref metaclass_of(const std::vector<Ref>& bases) {
    PyObject* winner = reinterpret_cast<PyObject*>(&PyType_Type);
    for (const Ref& base : bases) {
        PyObject* candidate = reinterpret_cast<PyObject*>(Py_TYPE(base.get()));
        if (candidate == winner) continue;
        if (PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(winner), reinterpret_cast<PyTypeObject*>(candidate)))
            continue;
        if (PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(candidate), reinterpret_cast<PyTypeObject*>(winner))) {
            winner = candidate;
            continue;
        }
        raise(PyExc_TypeError,
              "metaclass conflict: the metaclass of a derived class must be a (non-strict) subclass of the "
              "metaclasses of all its bases");
    }
    return Ref::borrow(winner);
}

// An error leaving a step of the class statement carries a traceback entry named as the class,
// as one leaving a Python class statement shows which class it was.
template <class Step> decltype(auto) in_class_statement(const Ref& globals, const Ref& name, Step&& step) {
    return detail::with_traceback_entry(globals.get(), [&] { return name.get(); }, std::forward<Step>(step));
}

}  // namespace

ClassBuilder::ClassBuilder(Ref globals, std::string name, std::vector<Ref> bases)
    : globals_(std::move(globals)), name_(std::move(name)), bases_(std::move(bases)) {
    owner_ = str(name_);
    in_class_statement(globals_, owner_, [&] {
        for (const Ref& base : bases_) {
            if (!base) raise(PyExc_SystemError, "null reference as a base of class " + name_);
        }
        meta_ = metaclass_of(bases_);
        // The namespace the class body fills, made before the body as a class statement makes it:
        // the metaclass's __prepare__, which for `type` gives an empty dict.
        if (meta_.get() == reinterpret_cast<PyObject*>(&PyType_Type))
            ns_ = dict();
        else
            ns_ = meta_.call("__prepare__", owner_, tuple(bases_));
        PyObject* modname = PyDict_GetItemString(globals_.get(), "__name__");
        if (modname) ns_.set_item("__module__", Ref::borrow(modname));
        ns_.set_item("__qualname__", owner_);
    });
}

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
    in_class_statement(globals_, owner_, [&] {
        Ref key = interned(name);
        ns_.set_item(key, make_function(globals_, fname ? fname : key, signature, plain, body, owner_));
    });
    return *this;
}

ClassBuilder& ClassBuilder::staticmethod(const std::string& name, const std::string& signature, Body body) {
    in_class_statement(globals_, owner_, [&] {
        Ref f = make_function(globals_, str(name), signature, body, owner_);
        ns_.set_item(interned(mangle(name_, name)), builtin("staticmethod")(f));
    });
    return *this;
}

ClassBuilder& ClassBuilder::attr(const std::string& name, const Ref& value) {
    in_class_statement(globals_, owner_, [&] { ns_.set_item(interned(mangle(name_, name)), value); });
    return *this;
}

Ref ClassBuilder::build() {
    return in_class_statement(globals_, owner_, [&] { return meta_(owner_, tuple(bases_), ns_); });
}

}  // namespace py
