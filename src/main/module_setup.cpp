// Module `main` of the package Plugins.SystemPlugins.FileManagerZEL: the file manager.
//
// The set-up runs once, when the host imports the module, straight through and in this order:
// the imports (relative ones resolved against the module's own package), getScale, the INI
// reader config_INI, the desktop width size_width, the five screen classes (each reading its
// layout file when it is created) and truncatePath. Any failing step fails the import with its
// error; nothing is retried or skipped.
#include "browser/browser.h"
#include "file_manager.h"
#include "viewers/viewers.h"

namespace fm {
namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

// "import a" for a top-level module.
void import_into(const py::Ref& g, const char* name) { g.set_item(name, py::import(name)); }

// from <module> import <names>, each bound under its own name.
void from_into(const py::Ref& g, const char* module, const std::vector<std::string>& names, int level = 0) {
    Names pairs;
    for (const auto& n : names) pairs.emplace_back(n, n);
    py::from_import_into(g, module, pairs, level);
}

// Imports 1 to 43 of the module, one statement after the other.
void bind_imports(const py::Ref& g) {
    import_into(g, "sys");
    // The package itself is its initialisation module: "from . import _".
    from_into(g, "", {"_"}, 1);
    from_into(g, "Screens.Screen", {"Screen"});
    from_into(g, "Components.MenuList", {"MenuList"});
    from_into(g, "Components.Sources.List", {"List"});
    from_into(g, "Components.ActionMap", {"ActionMap"});
    from_into(g, "Screens.MessageBox", {"MessageBox"});
    from_into(g, "Components.ScrollLabel", {"ScrollLabel"});
    from_into(g, "Components.Pixmap", {"Pixmap"});
    from_into(g, "Tools.LoadPixmap", {"LoadPixmap"});
    from_into(g, "Components.Label", {"Label"});
    from_into(g, "Screens.InfoBar", {"InfoBar", "MoviePlayer"});
    from_into(g, "PIL", {"Image"});
    for (const char* m : {"os", "re", "threading", "requests", "time", "subprocess", "shutil"}) import_into(g, m);
    from_into(g, "enigma", {"eTimer", "getDesktop", "ePoint", "ePicLoad", "loadPNG", "eSize", "iPlayableService",
                            "eServiceReference", "quitMainloop"});
    from_into(g, "threading", {"Thread"});
    from_into(g, "math", {"log"});
    from_into(g, "Plugins.SystemPlugins.NetworkBrowser.MountEdit", {"AutoMountEdit"});
    from_into(g, "Screens.Console", {"Console"});
    from_into(g, "Tools.Directories", {"fileExists", "pathExists"});
    from_into(g, "Screens.VirtualKeyBoard", {"VirtualKeyBoard"});
    py::star_import_into(g, "Components.config");
    py::from_import_into(g, "os", {{"popen", "os_popen"}});
    from_into(g, "Components.Scanner", {"openFile"});
    from_into(g, "mimetypes", {"guess_type"});
    import_into(g, "boxbranding");
    import_into(g, "cchardet");
    from_into(g, "FileList",
              {"FileList", "EXTENSIONS_MOVIE", "EXTENSIONS_MUSIC", "EXTENSIONS_TEXT", "EXTENSIONS_PICTURE",
               "EXTENSIONS_IPK", "EXTENSIONS_SCRIPT", "EXTENSIONS_TAR", "EXTENSIONS_RAR", "EXTENSIONS_ZIP",
               "EXTENSIONS_ARCHIVE"},
              1);
    from_into(g, "settings",
              {"ZELconfig", "_PLUGIN_NAME", "_PLUGIN_PATH", "_PLUGIN_VERSION", "_GODINA", "_PLUGIN_DESCRIPTION",
               "_FAV_FILE", "_FOLDER_NAME", "_RCLONE_CONFIG"},
              1);
    py::from_import_into(g, "", {{"mount", "rCloud"}}, 1);
    from_into(g, "services", {"AddEditServices"}, 1);
    from_into(g, "Plugins.SystemPlugins.FileManagerZEL.pack.packinstall", {"InstallSomething"});
    from_into(g, "ZELMessage", {"ZELMessage"}, 1);
    from_into(g, "popup", {"ZELpopUpMenu"}, 1);
    from_into(g, "FileInfo", {"FileInfo"}, 1);
    from_into(g, "archive", {"ArchiveViewer"}, 1);
    from_into(g, "", {"ticker"}, 1);
    import_into(g, "stat");
    import_into(g, "hashlib");
    py::from_import_into(g, "time", {{"strftime", "time_strftime"}});
    py::from_import_into(g, "time", {{"localtime", "time_localtime"}});
    from_into(g, "pwd", {"getpwuid"});
    import_into(g, "datetime");
}

// getScale(): the frame-buffer scale of a new AV switch object, unchanged.
py::Ref getScale(py::Call& c) { return c.global("AVSwitch")().call("getFramebufferScale"); }

// The screen classes, made in this order: type(name, (base,), {...}) with the class's layout
// (skinfile: the plug-in folder text followed by `layout`; its text is read while the class
// is made) and its methods.
struct ScreenClass {
    const char* name;
    const char* base;    // module-level name of the base class
    const char* layout;  // nullptr: the class has no layout of its own
    void (*add_methods)(py::ClassBuilder&);
    bool prints_width_line;  // the class statement prints the line about the desktop width
};
const ScreenClass kScreenClasses[] = {
    {"ZELmain", "Screen", "/skin/zelmain_1080.xml", add_zelmain_methods, true},
    {"ZELPreviewTextFile", "Screen", "/skin/zelpreviewtext_1080.xml", viewers::add_text_viewer_methods, false},
    {"ZELPreviewImageFile", "Screen", "/skin/zelpreviewimage_1080.xml", viewers::add_picture_viewer_methods, false},
    {"TubePlayer", "MoviePlayer", nullptr, viewers::add_tube_player_methods, false},
    // This one layout name has no "/" of its own before "skin".
    {"ZELMediaInfo", "Screen", "skin/zelmediainfo_1080.xml", viewers::add_media_info_methods, false},
};

void make_screen_class(const py::Ref& g, const ScreenClass& row) {
    py::ClassBuilder cls(g, row.name, {g.item(row.base)});
    if (row.prints_width_line)
        hostkit::print_skin_width_line(g.item("_PLUGIN_NAME"), g.item("size_width").as_long());
    if (row.layout) hostkit::set_layout(cls, py::add(g.item("_PLUGIN_PATH"), py::str(row.layout)));
    row.add_methods(cls);
    g.set_item(row.name, cls.build());
}

void setup(const py::Ref& module) {
    const py::Ref g = module.attr("__dict__");

    bind_imports(g);
    from_into(g, "Components.AVSwitch", {"AVSwitch"});
    g.set_item("getScale", py::def(g, "getScale", "", getScale));
    from_into(g, "configparser", {"ConfigParser"});
    g.set_item("config_INI", g.item("ConfigParser")());
    g.set_item("size_width", g.item("getDesktop")(0).call("size").call("width"));

    for (const ScreenClass& row : kScreenClasses) make_screen_class(g, row);
    g.set_item("truncatePath", py::def(g, "truncatePath", "path, label", browser::truncatePath));
}

}  // namespace
}  // namespace fm

PYGLUE_MODULE(main, fm::setup)
