// Imports for test_imports.py: from-imports against a module's globals or globals given, a plain
// import, and a table of import statements run as a module's set-up runs its own.
#include "selftest_module.h"

#include <string>
#include <vector>

void selftest::define_imports(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");
    // Imports resolved against this module's globals.
    g.set_item("import_names", py::def(g, "import_names", "module, names, level=0", [](py::Call& c) {
        std::vector<std::string> names;
        for (const py::Ref& n : c[1].to_vector()) names.push_back(n.as_text());
        return py::tuple(py::from_import(c.globals(), c[0].as_text().c_str(), names, static_cast<int>(c[2].as_long())));
    }));

    // The same against globals given (a relative import resolves against their __package__).
    g.set_item("import_names_in", py::def(g, "import_names_in", "globals, module, names, level", [](py::Call& c) {
        std::vector<std::string> names;
        for (const py::Ref& n : c[2].to_vector()) names.push_back(n.as_text());
        return py::tuple(py::from_import(c[0], c[1].as_text().c_str(), names, static_cast<int>(c[3].as_long())));
    }));
    g.set_item("import_module", py::def(g, "import_module", "name", [](py::Call& c) {
        return py::import(c[0].as_text().c_str());
    }));
    // import_statements(globals, [(module, [names], level), ...]): the statements run one after
    // the other into globals, as a module's set-up runs its table ([] is "import module").
    g.set_item("import_statements", py::def(g, "import_statements", "globals, statements", [](py::Call& c) {
        py::ImportStatements imports(c[0]);
        for (const py::Ref& statement : c[1].to_vector()) {
            const std::string module = statement.item(0).as_text();
            std::vector<std::string> texts;
            for (const py::Ref& n : statement.item(1).to_vector()) texts.push_back(n.as_text());
            std::vector<const char*> names;
            for (const std::string& t : texts) names.push_back(t.c_str());
            const int level = static_cast<int>(statement.item(2).as_long());
            if (names.empty())
                imports.import_module(module.c_str());
            else if (texts.size() == 1 && texts[0] == "*")
                imports.star_import(module.c_str(), level);
            else
                imports.from_import(module.c_str(), names.data(), names.size(), level);
        }
        return py::None();
    }));
}
