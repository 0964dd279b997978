// Module set-up imports, host names looked up through the module's globals, the host's settings
// tree, and the parts of a screen class (its methods and its layout).
#include "hostkit.h"

namespace hostkit {

void bind_imports(const py::Ref& globals, std::initializer_list<Import> statements) {
    py::ImportStatements imports(globals);
    for (const Import& statement : statements) {
        if (statement.names.size() == 0)
            imports.import_module(statement.module);
        else if (statement.names.size() == 1 && std::string(*statement.names.begin()) == "*")
            imports.star_import(statement.module, statement.level);
        else
            imports.from_import(statement.module, statement.names.begin(), statement.names.size(), statement.level);
    }
}

py::Ref global_or_import(const py::Call& c, const char* name, const char* module) {
    py::Ref bound = c.find_global(name);
    return bound ? bound : py::import(module).attr(name);
}

py::Ref setting(const py::Call& c, const char* section, const char* name) {
    return global_or_import(c, "config", "Components.config").attr("plugins").attr(section).attr(name);
}

py::Ref setting_or(const py::Call& c, const char* section, const char* name, const py::Ref& fallback,
                   SettingRead read) {
    py::Ref value = fallback;
    ignore_errors([&] {
        py::Ref entry = setting(c, section, name);
        value = read == SettingRead::get_value ? entry.call("getValue") : entry.attr("value");
    });
    return value;
}

void add_methods(py::ClassBuilder& cls, const MethodRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) cls.def(rows[i].name, rows[i].signature, rows[i].body);
}

Layout read_layout(const py::Ref& skinfile) { return Layout{skinfile, py::read_file(skinfile)}; }

void add_screen_class(py::ModuleBuilder& m, const char* name, const py::Ref& base, const Layout& layout,
                      void (*add_methods)(py::ClassBuilder&)) {
    m.lazy(name, [name, base, layout, add_methods](const py::Ref& globals) {
        py::ClassBuilder cls(globals, name, {base});
        if (layout.skinfile) cls.attr("skinfile", layout.skinfile).attr("skin", layout.skin);
        add_methods(cls);
        return cls.build();
    });
}

}  // namespace hostkit
