// Module set-up imports, host names looked up through the module's globals, the host's settings
// tree, and the parts of a screen class (its methods and its layout).
#include "hostkit.h"

#include <cerrno>
#include <cstring>

namespace hostkit {

namespace {

// The OSError that open() and its file's read raise for errno `err`: OSError(err, its text,
// path) is the very subclass (FileNotFoundError, IsADirectoryError, PermissionError...).
[[noreturn]] void raise_os_error(int err, const py::Ref& path) {
    if (path) py::raise(py::exc::OSError(err, std::strerror(err), path));
    py::raise(py::exc::OSError(err, std::strerror(err)));
}

}  // namespace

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

LayoutReader::LayoutReader() {
    const py::Ref sys = py::import("sys");
    fs_encoding_ = sys.call("getfilesystemencoding");
    fs_errors_ = sys.call("getfilesystemencodeerrors");
    if (!sys.attr("flags").attr("utf8_mode").truthy()) getencoding_ = py::import("_locale").attr("getencoding");
}

// The file opened as open() opens it: its name in the file-system encoding (os.fsencode, which
// is str.encode with the file-system encoding and error handler for a str; one holding a NUL
// raises ValueError), read only, a folder refused with EISDIR; the GIL is released while the
// system works. Errors as open()'s: those of opening name the path, those of reading do not.
// The bytes are then decoded strictly with the encoding open() takes by default (UTF-8 in
// Python's UTF-8 mode, else the locale's, asked at each read as open() asks it), and the line
// ends translated ("\r\n" and a lone "\r" become "\n").
Layout LayoutReader::read(const py::Ref& skinfile) const {
    const std::string name = (skinfile.is_str() ? skinfile.call("encode", fs_encoding_, fs_errors_)
                                                : py::import("os").attr("fsencode")(skinfile))
                                 .as_system_text();
    std::string data;
    WholeFileRead outcome;
    {
        py::ReleaseGil released;
        outcome = read_whole_file(name.c_str(), data);
    }
    if (outcome.open_error) raise_os_error(outcome.open_error, skinfile);
    if (outcome.read_error) raise_os_error(outcome.read_error, py::Ref());

    py::Ref text = py::bytes(data).call("decode", getencoding_ ? getencoding_() : py::str("utf-8"));
    if (text.contains(py::str("\r"))) text = text.call("replace", "\r\n", "\n").call("replace", "\r", "\n");
    return Layout{skinfile, text};
}

namespace {

// A screen class statement: type(name, (base,), {...}) with the class attributes skinfile and
// skin (when `layout` has them), then the methods that add_methods adds, bound in the module
// under its name.
void add_screen_class(py::ModuleBuilder& m, const char* name, const py::Ref& base, const Layout& layout,
                      void (*add_methods)(py::ClassBuilder&)) {
    py::ClassBuilder cls(m.globals(), name, {base});
    if (layout.skinfile) cls.attr("skinfile", layout.skinfile).attr("skin", layout.skin);
    add_methods(cls);
    m.attr(name, cls.build());
}

}  // namespace

void add_screen_classes(py::ModuleBuilder& m, const ScreenClassRow* rows, size_t count, const ScreenClassPlace& place) {
    const py::Ref g = m.globals();
    const LayoutReader layouts;
    for (size_t i = 0; i < count; ++i) {
        const ScreenClassRow& row = rows[i];
        py::Ref base = g.item(row.base);
        if (row.prints_width_line) print_skin_width_line(place.console_prefix(), g.item("size_width").as_long());
        Layout layout;
        if (row.layout) layout = layouts.read(place.layout_folder() + row.layout);
        add_screen_class(m, row.name, base, layout, row.add_methods);
    }
}

}  // namespace hostkit
