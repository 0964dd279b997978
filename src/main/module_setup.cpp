// Module `main` of the package Plugins.SystemPlugins.FileManagerZEL: the file manager.
//
// The set-up runs once, when the host imports the module, straight through and in this order:
// the imports (relative ones resolved against the module's own package), getScale, the INI
// reader config_INI, the desktop width size_width, the screen classes (each reading its
// layout file when it is created) and truncatePath. Any failing step fails the import with its
// error; nothing is retried or skipped.
#include "browser/browser.h"
#include "file_manager.h"
#include "viewers/viewers.h"

namespace fm {
namespace {

// The import statements that open the module, one after the other. The package itself is its
// initialisation module: "from . import _".
void bind_imports(const py::Ref& g) {
    hostkit::bind_imports(
        g, {
               {"sys"},
               {"", {"_"}, 1},
               {"Screens.Screen", {"Screen"}},
               {"Components.MenuList", {"MenuList"}},
               {"Components.Sources.List", {"List"}},
               {"Components.ActionMap", {"ActionMap"}},
               {"Screens.MessageBox", {"MessageBox"}},
               {"Components.ScrollLabel", {"ScrollLabel"}},
               {"Components.Pixmap", {"Pixmap"}},
               {"Tools.LoadPixmap", {"LoadPixmap"}},
               {"Components.Label", {"Label"}},
               {"Screens.InfoBar", {"InfoBar", "MoviePlayer"}},
               {"PIL", {"Image"}},
               {"os"},
               {"re"},
               {"threading"},
               {"requests"},
               {"time"},
               {"subprocess"},
               {"shutil"},
               {"enigma",
                {"eTimer", "getDesktop", "ePoint", "ePicLoad", "loadPNG", "eSize", "iPlayableService",
                 "eServiceReference", "quitMainloop"}},
               {"threading", {"Thread"}},
               {"math", {"log"}},
               {"Plugins.SystemPlugins.NetworkBrowser.MountEdit", {"AutoMountEdit"}},
               {"Screens.Console", {"Console"}},
               {"Tools.Directories", {"fileExists", "pathExists"}},
               {"Screens.VirtualKeyBoard", {"VirtualKeyBoard"}},
               {"Components.config", {"*"}},
               {"os", {"popen as os_popen"}},
               {"Components.Scanner", {"openFile"}},
               {"mimetypes", {"guess_type"}},
               {"boxbranding"},
               {"cchardet"},
               {"FileList",
                {"FileList", "EXTENSIONS_MOVIE", "EXTENSIONS_MUSIC", "EXTENSIONS_TEXT", "EXTENSIONS_PICTURE",
                 "EXTENSIONS_IPK", "EXTENSIONS_SCRIPT", "EXTENSIONS_TAR", "EXTENSIONS_RAR", "EXTENSIONS_ZIP",
                 "EXTENSIONS_ARCHIVE"},
                1},
               {"settings",
                {"ZELconfig", "_PLUGIN_NAME", "_PLUGIN_PATH", "_PLUGIN_VERSION", "_GODINA", "_PLUGIN_DESCRIPTION",
                 "_FAV_FILE", "_FOLDER_NAME", "_RCLONE_CONFIG"},
                1},
               {"", {"mount as rCloud"}, 1},
               {"services", {"AddEditServices"}, 1},
               {"Plugins.SystemPlugins.FileManagerZEL.pack.packinstall", {"InstallSomething"}},
               {"ZELMessage", {"ZELMessage"}, 1},
               {"popup", {"ZELpopUpMenu"}, 1},
               {"FileInfo", {"FileInfo"}, 1},
               {"archive", {"ArchiveViewer"}, 1},
               {"", {"ticker"}, 1},
               {"stat"},
               {"hashlib"},
               {"time", {"strftime as time_strftime"}},
               {"time", {"localtime as time_localtime"}},
               {"pwd", {"getpwuid"}},
               {"datetime"},
           });
}

// getScale(): the frame-buffer scale of a new AV switch object, unchanged.
py::Ref getScale(py::Call& c) { return c.global("AVSwitch")().call("getFramebufferScale"); }

// The screen classes, in this order: type(name, (base,), {...}) with the class's layout
// (skinfile: the plug-in folder text _PLUGIN_PATH followed by `layout`; its text is read at the
// import) and its methods.
const hostkit::ScreenClassRow kScreenClasses[] = {
    {"ZELmain", "Screen", "/skin/zelmain_1080.xml", add_zelmain_methods, true},
    {"ZELPreviewTextFile", "Screen", "/skin/zelpreviewtext_1080.xml", viewers::add_text_viewer_methods, false},
    {"ZELPreviewImageFile", "Screen", "/skin/zelpreviewimage_1080.xml", viewers::add_picture_viewer_methods, false},
    {"TubePlayer", "MoviePlayer", nullptr, viewers::add_tube_player_methods, false},
    // This one layout name has no "/" of its own before "skin".
    {"ZELMediaInfo", "Screen", "skin/zelmediainfo_1080.xml", viewers::add_media_info_methods, false},
};

void setup(const py::Ref& module) {
    const py::Ref g = module.attr("__dict__");

    py::ModuleBuilder m(g);
    bind_imports(g);
    hostkit::bind_imports(g, {{"Components.AVSwitch", {"AVSwitch"}}});
    m.def("getScale", "", getScale);
    hostkit::bind_imports(g, {{"configparser", {"ConfigParser"}}});
    m.attr("config_INI", g.item("ConfigParser")());
    m.attr("size_width", g.item("getDesktop")(0).call("size").call("width"));

    hostkit::add_screen_classes(m, kScreenClasses, {[&g] { return g.item("_PLUGIN_NAME"); },
                                                     [&g] { return g.item("_PLUGIN_PATH"); }});
    m.def("truncatePath", "path, label", browser::truncatePath);
}

}  // namespace
}  // namespace fm

PYGLUE_MODULE(main, fm::setup)
