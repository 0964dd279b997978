// Module set-up imports, host names looked up through the module's globals, the host's settings
// tree, and the parts of a screen class (its methods and its layout).
#include "hostkit.h"

namespace hostkit {

void bind_imports(const py::Ref& globals, std::initializer_list<Import> statements) {
    for (const Import& statement : statements) {
        if (statement.names.empty()) {
            globals.set_item(statement.module, py::import(statement.module));
        } else if (statement.names.size() == 1 && std::string(statement.names[0]) == "*") {
            py::star_import_into(globals, statement.module, statement.level);
        } else {
            std::vector<std::pair<std::string, std::string>> bound_as;
            for (const std::string name : statement.names) {
                const size_t as = name.find(" as ");
                if (as == std::string::npos)
                    bound_as.emplace_back(name, name);
                else
                    bound_as.emplace_back(name.substr(0, as), name.substr(as + 4));
            }
            py::from_import_into(globals, statement.module, bound_as, statement.level);
        }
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

void set_layout(py::ClassBuilder& cls, const py::Ref& skinfile) {
    cls.attr("skinfile", skinfile);
    cls.attr("skin", py::read_file(skinfile));
}

}  // namespace hostkit
