// Opening the selected file of the active pane by its ending: films go to the makers' player
// (or, without that package, to the plug-in's media player), music to the minimal player, text
// and pictures to their viewers, and packages, scripts and archives to a question or pop-up that
// the file operations carry out.
#include <string>
#include <vector>

#include "viewers.h"

namespace fm::viewers {

namespace {

// Endings of transport streams: these films take the service type of the TSplayer setting.
bool is_transport_stream(const std::string& ext) {
    static const char* const kEndings[] = {"ts", "stream", "tsv", "m2ts", "mts"};
    for (const char* e : kEndings)
        if (ext == e) return true;
    return false;
}

bool in_list(const py::Call& c, const char* list_name, const py::Ref& extension) {
    return c.global(list_name).contains(extension);
}

// The file's folder: the path up to its last "/", without that "/" unless the folder is "/".
py::Ref folder_of(const py::Ref& filename) {
    auto [before, slash, name] = py::unpack<3>(filename.call("rpartition", "/"));
    return before.truthy() ? before : slash;
}

// Shows what addFile reports when it could not add the film (nothing would happen otherwise).
void report_add_failure(const py::Ref& self, const py::Ref& result, const py::Call& c) {
    if (!result || result.is_none()) return;
    if (!result.is_tuple() || result.len() != 2 || result.item(0).truthy()) return;
    py::Ref text = result.item(1);
    console(c, {py::str(" --main--ZELmain--onFileAction: "), text});
    hostkit::error_box_text(c, self, text);
}

void open_film(py::Call& c, const py::Ref& self, const py::Ref& filename, const py::Ref& naslov,
               const std::string& extension) {
    py::Ref service_type = is_transport_stream(extension) ? setting_or(c, "TSplayer", py::integer(1))
                                                          : setting_or(c, "player", py::integer(5002));
    py::Ref use_ptn = setting_or(c, "usePTN", py::True());
    py::Ref session = self.attr("session");
    try {
        py::Ref player = py::from_import(c.globals(), "Tools.ZELplayer.zelplayer", {"ZELplayer"}, 0)[0];
        py::Ref type_number = py::builtin("int")(service_type);
        session.call("open", player, filename, naslov, type_number, "", "", "", "",
                     c.global("SUBTILE_FOR_PLAYER"), use_ptn);
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::ImportError)) throw;
        py::Ref result = self.call("addFile", filename, true, naslov);
        report_add_failure(self, result, c);
    }
}

void ask_install_package(py::Call& c, const py::Ref& self, const py::Ref& filename) {
    self.set_attr("ipk", filename);
    ScreenState(self).set_pending_key(keys::kInstallPackage);
    hostkit::message_box(self, tr(c, "Confirm"), tr(c, "Would you like to install the selected file?"), "question",
                         true);
}

void offer_script(py::Call& c, const py::Ref& self) {
    ScreenState(self).set_pending_key(keys::kRunScript);
    hostkit::centred_popup(self,
                           {hostkit::translated_row(c, "Run script", keys::kRunScript),
                            hostkit::translated_row(c, "Open as Text", keys::kOpenAsText)},
                           0, py::integer(500));
}

void offer_archive(py::Call& c, const py::Ref& self) {
    const py::Ref left_arrow = py::str("<---    ");
    const py::Ref right_arrow = py::str("    --->");
    const bool left_active = ScreenState(self).left_is_active();
    const py::Ref source = tr(c, "Extract to source folder");
    const py::Ref target = tr(c, "Extract to target folder");
    // The arrow points to the side of the screen where that row's folder is shown.
    const py::Ref source_label = left_active ? join({left_arrow, source}) : join({source, right_arrow});
    const py::Ref target_label = left_active ? join({target, right_arrow}) : join({left_arrow, target});
    hostkit::centred_popup(self,
                           {
                               hostkit::translated_row(c, "Preview content", keys::kArchivePreview),
                               hostkit::popup_row(source_label, keys::kExtractToSource),
                               hostkit::popup_row(target_label, keys::kExtractToTarget),
                               hostkit::translated_row(c, "Extract to tmp folder", keys::kExtractToTmp),
                               hostkit::translated_row(c, "Extract to root folder", keys::kExtractToRoot),
                           },
                           300);
}

}  // namespace

py::Ref onFileAction(py::Call& c) {
    py::Ref self = c[0];
    c.set_global("SUBTILE_FOR_PLAYER", py::str(""));

    py::Ref active = ScreenState(self).active();
    py::Ref folder = active.call("getCurrentDirectory");
    py::Ref name = active.call("getFilename");
    py::Ref filename = py::str(folder.str() + name.str());
    py::Ref path_module = py::import("os.path");
    // The text after the last dot of the file name, lower-cased; leading dots do not count.
    std::string ext_text = path_module.call("splitext", filename).item(1).str();
    py::Ref extension = py::str(ext_text.empty() ? std::string() : ext_text.substr(1)).call("lower");
    const std::string extension_text = extension.str();
    py::Ref naslov = path_module.call("basename", filename);

    if (setting_value(c, "showstatusinplayer") == py::True())
        c.set_global("SUBTILE_FOR_PLAYER", folder_of(filename));

    py::Ref session = self.attr("session");
    if (in_list(c, "EXTENSIONS_MOVIE", extension)) {
        open_film(c, self, filename, naslov, extension_text);
    } else if (in_list(c, "EXTENSIONS_MUSIC", extension)) {
        // Built from the type and the path, so ":" or "%" in a file name stay part of the path.
        py::Ref fileRef = global_or_import(c, "eServiceReference", "enigma")(hostkit::kMediaServiceType, 0, filename);
        session.call("open", c.global("TubePlayer"), fileRef);
    } else if (in_list(c, "EXTENSIONS_TEXT", extension)) {
        session.call("open", c.global("ZELPreviewTextFile"), filename);
    } else if (in_list(c, "EXTENSIONS_PICTURE", extension)) {
        session.call("open", c.global("ZELPreviewImageFile"), filename);
    } else if (in_list(c, "EXTENSIONS_IPK", extension)) {
        ask_install_package(c, self, filename);
    } else if (in_list(c, "EXTENSIONS_SCRIPT", extension)) {
        offer_script(c, self);
    } else if (in_list(c, "EXTENSIONS_ZIP", extension) || in_list(c, "EXTENSIONS_TAR", extension) ||
               in_list(c, "EXTENSIONS_RAR", extension) || in_list(c, "EXTENSIONS_ARCHIVE", extension)) {
        offer_archive(c, self);
    }
    return py::None();
}

// tryOpenMP(self, noCreate=False): a new media-player screen at every call (noCreate is not
// consulted), kept in the session's mediaplayer. A media-player module that cannot be imported
// gives None, which addFile reports.
py::Ref tryOpenMP(py::Call& c) {
    py::Ref self = c[0];
    py::Ref session = self.attr("session");
    py::Ref media_player;
    try {
        media_player = py::from_import(c.globals(), "mp.mp", {"MediaPlayer"}, 1)[0];
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::ImportError)) throw;
        console(c, {py::str(" --main--ZELmain--tryOpenMP: "), hostkit::error_text(e)});
        return py::None();
    }
    session.set_attr("mediaplayer", session.call("open", media_player));
    return session.attr("mediaplayer");
}

// addFile(self, file, doPlay=False, naslov=''): adds the file to the media player's playlist
// and plays it when doPlay is true. None when added, else (False, the reason).
py::Ref addFile(py::Call& c) {
    py::Ref self = c[0];
    const py::Ref& file = c[1];
    const bool do_play = c[2].truthy();
    const py::Ref& naslov = c[3];
    py::Ref player = self.call("tryOpenMP");
    if (!player.truthy()) return py::tuple({py::False(), tr(c, "Mediaplayer2 not installed")});
    if (!file.truthy()) return py::tuple({py::False(), tr(c, "Missing or invalid parameter file")});
    py::Ref ref = global_or_import(c, "eServiceReference", "enigma")(self.call("_which_player"), 0, file);
    ref.call("setName", naslov);
    player.attr("playlist").call("addFile", ref);
    if (do_play) player.call("playServiceRefEntry", ref);
    return py::None();
}

// _which_player: the service type of the media-player route (setting player, else the media
// service type).
py::Ref which_player(py::Call& c) {
    py::Ref type = py::integer(hostkit::kMediaServiceType);
    hostkit::ignore_errors([&] { type = py::builtin("int")(setting_value(c, "player")); });
    return type;
}

}  // namespace fm::viewers
