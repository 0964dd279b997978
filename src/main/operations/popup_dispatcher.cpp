// ZELdialogPopUpMenuResponse: OK in the pop-up list. Every pop-up of the file manager ends here;
// the chosen row's key (lower-cased) is stored as the pending key, the list is hidden, and the
// key is carried out at once or after a Yes/No question (ZELdialogResponse).
#include "operations.h"

namespace fm::operations {
namespace {

// This is 20 * 1024 * 1024 bytes. The test is strictly greater, so a file of exactly 20971520
// bytes opens at once and one a byte longer asks first.
constexpr long long kTextSizeLimit = 20971520;  // bigger text files are opened only after a question

// The path is stored on the screen before the size is looked at, so it is there whether the viewer
// opens now or the question comes first.
void open_as_text(const py::Call& c, const py::Ref& self) {
    const ScreenState s(self);
    if (s.source().call("canDescent").truthy()) return;  // a folder row
    py::Ref path = s.entry_path();
    self.set_attr("filename_to_open_as_text", path);
    // A failed stat is swallowed and leaves 0, which is under the limit, so such a file goes
    // straight to the viewer without a question.
    long long size = 0;
    hostkit::ignore_errors([&] { size = c.global("os").call("stat", path).attr("st_size").as_long(); });
    if (size > kTextSizeLimit) {
        // Replaces the key the dispatcher stored, so the answer to the question applies to the
        // big-file step and not to the first request.
        s.set_pending_key(keys::kOpenBigText);
        // Only the byte count is passed, so human_size works with its defaults: 31457280 gives
        // exponent 2 and reads "30.0 MiB".
        hostkit::message_box(self, tr(c, "Confirm"),
                             join({tr(c, "This file is to big"), py::str(": "), self.call("human_size", size),
                                   py::str(". "), tr(c, "Are you sure? Your box may be blocked for a while")}),
                             "error", true);
        return;
    }
    self.attr("session").call("open", c.global("ZELPreviewTextFile"), path);
}

// Shows a second list; the row picked there comes back through ZELdialogPopUpMenuResponse with its
// own key and ends in make_new.
void make_new_menu(const py::Call& c, const py::Ref& self) {
    hostkit::centred_popup(self,
                           {hostkit::translated_row(c, "New folder", keys::kMakeNewFolder),
                            hostkit::translated_row(c, "New file", keys::kMakeNewFile)},
                           200);
}

// `start_method` is the name of a method looked up on the screen object, so it must match one
// there. A pane with no current directory (None) is refused as read-only too, because writable()
// returns false for it.
void make_new(const py::Call& c, const py::Ref& self, const char* start_method) {
    if (!writable(c, ScreenState(self).source().call("getCurrentDirectory"))) {
        hostkit::error_box(c, self, "Source folder is read-only.");
        return;
    }
    self.call(start_method);
}

// The section name is the third "/"-separated piece of the selected name: "/media/Films/" splits
// into "", "media", "Films", "" and gives "Films". The name therefore needs at least two slashes.
void edit_source(const py::Call& c, const py::Ref& self) {
    py::Ref name = third_field(ScreenState(self).selected_name());
    bool made_here = false;
    // Values are taken as written (raw): a "%" in a password or path is no interpolation.
    hostkit::ignore_errors([&] {
        // A "vendor" option marks a service as editable here; the remotes written by
        // writeNivrarCloud carry one. An unknown section raises, the error is swallowed, and the
        // flag stays false, so it gets the same refusal as a section without that option.
        for (const py::Ref& item : c.global("config_INI").call("items", name, py::kw("raw", true)))
            if (item.item(0).str() == "vendor") made_here = true;
    });
    if (!made_here) {
        hostkit::error_box(c, self,
                           "It seems this service isn't created with File Manager and can't be edited from here.");
        return;
    }
    self.attr("session").call("open", c.global("AddEditServices"), py::kw("newMount", false),
                              py::kw("mountName", name));
    self.call("close");
}

// The lower-cased copy serves only the suffix test: "RUN.SH" is run with sh, but under its name as
// written, since file names are case-sensitive.
void run_script(const py::Call& c, const py::Ref& self) {
    py::Ref path = ScreenState(self).entry_path();
    self.set_attr("filename_to_run", path);
    py::Ref lower = path.call("lower");
    const char* program = nullptr;
    if (lower.call("endswith", ".py").truthy())
        program = "python";
    else if (lower.call("endswith", ".sh").truthy())
        program = "sh";
    // Still null when neither suffix matched; it has to be caught before a std::string is built
    // from it below.
    if (!program) {
        hostkit::error_box(c, self, "No program is known to run this kind of script.");
        return;
    }
    // The echoed text is quoted too: a translation may hold an apostrophe.
    std::string echo = "echo " + py::shell_quote(tr(c, "Please wait...").as_text()) + "\n";
    // Quoting keeps a path with spaces or shell characters as one argument of the interpreter.
    std::string run = std::string(program) + " " + py::shell_quote(path.as_text());
    self.attr("session").call("open", c.global("Console"), tr(c, "Running script"),
                              py::list({py::str(echo), py::str(run)}), py::kw("closeOnSuccess", false));
}

void metadata_info(const py::Call& c, const py::Ref& self) {
    if (c.global("fileExists")("/usr/bin/mediainfo").truthy()) {
        self.attr("session").call("open", c.global("ZELMediaInfo"), self.attr("filename_to_get_info"));
        return;
    }
    // From here the pending key stands for the install, so a Yes is not taken as a repeat of the
    // information request.
    ScreenState(self).set_pending_key(keys::kInstallMediaInfo);
    hostkit::message_box(self, tr(c, "Information"),
                         tr(c, "It seems you do not have MediaInfo library installed. Proceed with install?"),
                         "question", true);
}

// The archive is the selected entry in every case; the extract rows of the table differ only in
// the target folder they pass.
void extract_to(const ScreenState& s, const py::Ref& target) { s.screen().call("extract", s.entry_path(), target); }

void open_session_screen(const py::Call& c, const ScreenState& s, const char* screen_class) {
    s.screen().attr("session").call("open", c.global(screen_class));
}

// Sets no pending key, unlike the other questions in this file: the dispatcher has already stored
// the remove key, and that is the one the answer needs.
void ask_remove_source(const py::Call& c, const ScreenState& s) {
    hostkit::message_box(s.screen(), tr(c, "Confirm"),
                         join({tr(c, "Would you like to remove selected service?"), py::str("\n"),
                               tr(c, "Warning - this action can't be undone!")}),
                         "question", true);
}

// What OK on a row does, by the row's key. A key that no row names goes to the operations that
// keep their keys beside them: permissions, then the transfer group.
struct PopupAction {
    // Compared with the lower-cased key of the chosen row, so a constant holding a capital letter
    // would never match.
    const char* key;
    // A plain function pointer: a lambda in the table must capture nothing and gets all it needs
    // through `c` and `s`.
    void (*run)(const py::Call& c, const ScreenState& s);
};

// Searched from the top, and the first match ends the search. A key added here also takes
// precedence over the same key in permission_key or transfer_group.
const PopupAction kPopupActions[] = {
    {keys::kOpenAsText, [](const py::Call& c, const ScreenState& s) { open_as_text(c, s.screen()); }},
    {keys::kMakeNew, [](const py::Call& c, const ScreenState& s) { make_new_menu(c, s.screen()); }},
    {keys::kMakeNewFolder, [](const py::Call& c, const ScreenState& s) { make_new(c, s.screen(), "mk_dir"); }},
    {keys::kMakeNewFile, [](const py::Call& c, const ScreenState& s) { make_new(c, s.screen(), "mk_file"); }},
    {keys::kSettings, [](const py::Call& c, const ScreenState& s) { open_session_screen(c, s, "ZELconfig"); }},
    {keys::kAbout, [](const py::Call&, const ScreenState& s) { s.screen().call("About"); }},
    {keys::kRefresh, [](const py::Call&, const ScreenState& s) { s.screen().call("doRefresh"); }},
    {keys::kProperties, [](const py::Call&, const ScreenState& s) { s.screen().call("Info"); }},
    {keys::kAddLocalSource,
     [](const py::Call& c, const ScreenState& s) {
         s.screen().attr("session").call("open", c.global("AutoMountEdit"), "");
     }},
    {keys::kAddRemoteSource,
     [](const py::Call& c, const ScreenState& s) {
         open_session_screen(c, s, "AddEditServices");
         s.screen().call("close");
     }},
    {keys::kRemoveSource, ask_remove_source},
    {keys::kEditSource, [](const py::Call& c, const ScreenState& s) { edit_source(c, s.screen()); }},
    {keys::kRunScript, [](const py::Call& c, const ScreenState& s) { run_script(c, s.screen()); }},
    {keys::kFileInfo,
     [](const py::Call&, const ScreenState& s) {
         const py::Ref& self = s.screen();
         self.call("ZELdialogFileInfoStart", self.attr("filename_to_get_info"), py::kw("useWebInfo", true),
                   py::kw("extension", self.attr("extension")));
     }},
    {keys::kMediaInfo, [](const py::Call& c, const ScreenState& s) { metadata_info(c, s.screen()); }},
    {keys::kArchivePreview,
     [](const py::Call&, const ScreenState& s) {
         s.screen().call("ZELdialogArchiverViewerStart", s.entry_path(), py::kw("mode", "preview"));
     }},
    {keys::kExtractToTarget,
     [](const py::Call&, const ScreenState& s) { extract_to(s, s.target().call("getCurrentDirectory")); }},
    {keys::kExtractToSource,
     [](const py::Call&, const ScreenState& s) { extract_to(s, s.active().call("getCurrentDirectory")); }},
    {keys::kExtractToTmp, [](const py::Call&, const ScreenState& s) { extract_to(s, py::str("/tmp/")); }},
    {keys::kExtractToRoot, [](const py::Call&, const ScreenState& s) { extract_to(s, py::str("/")); }},
};

}  // namespace

// Reads the chosen row, stores its key, hides the list, then looks for an action in three places:
// the table, permission_key, transfer_group. With "755", for example, no table row matches and
// permission_key takes it.
py::Ref ZELdialogPopUpMenuResponse(py::Call& c) {
    const py::Ref& self = c[0];
    const ScreenState s(self);
    py::Ref key_ref = s.popup().call("response").item(1).call("lower");
    // Must come before the action runs: some actions overwrite this key with a follow-up step, and
    // storing it later would undo that.
    s.set_pending_key(key_ref);
    // The list is hidden before the action because the action may show a list of its own, as
    // make_new_menu does.
    self.call("ZELdialogPopUpMenuStop");
    const std::string key = key_ref.str();

    for (const PopupAction& action : kPopupActions) {
        if (key == action.key) {
            action.run(c, s);
            return py::None();
        }
    }
    // permission_key returns true even when it refuses the change, so a refused key never reaches
    // the transfer group. Permission changes also skip the busy test, which is made first thing in
    // transfer_group; a key unknown to all three therefore shows the busy notice during a transfer
    // and otherwise does nothing.
    if (!permission_key(c, self, key)) transfer_group(c, self, key);
    return py::None();
}

}  // namespace fm::operations
