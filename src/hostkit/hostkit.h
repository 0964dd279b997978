// hostkit: the helpers every plug-in module needs on top of the C++ layer (pyglue) to talk to
// the host's Python interface: texts and translations, console lines, settings, key maps, the
// plug-ins' message box and pop-up list, the keyboard, the minimal movie player, shell commands,
// safe file replacement and the imports of a module's set-up.
// Each module links it statically; nothing here keeps state between calls.
//
// Ignoring errors: where going on without a result is the intended behaviour, the code says so
// with ignore_errors(), or with handle_errors() where the error is still shown or printed, and
// nothing else. Both stop only an ordinary Python error (an instance of Exception, as `except
// Exception:` would) and let SystemExit, KeyboardInterrupt and C++ failures through. Everything
// else either handles a named error type or lets the error reach the caller.
//
// Every function here must be called with the GIL held.
#pragma once
#include "pyglue.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace hostkit {

// ---------------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------------
// True when the error is an ordinary Python exception (not SystemExit, KeyboardInterrupt or
// GeneratorExit).
bool is_ordinary(const py::Error& e);

// Runs f; an ordinary Python error raised inside it goes to on_error(e) instead of the caller
// (see the policy above), which may show it or print it (its text: error_text(e)). Returns false
// when on_error ran. An error of on_error itself reaches the caller.
template <class F, class H> bool handle_errors(F&& f, H&& on_error) {
    try {
        f();
        return true;
    } catch (const py::Error& e) {
        if (!is_ordinary(e)) throw;
        on_error(e);
        return false;
    }
}

// Runs f and drops an ordinary Python error raised inside it (see the policy above). Returns
// false when one was dropped. A fallback value is written as
//     py::Ref v = fallback;  ignore_errors([&] { v = ...; });
template <class F> bool ignore_errors(F&& f) {
    return handle_errors(std::forward<F>(f), [](const py::Error&) {});
}

// The text of a caught error as str(e) gives it; the error's own description ("KeyError")
// when it carries no value.
py::Ref error_text(const py::Error& e);

// ---------------------------------------------------------------------------------------------
// Texts and the console
// ---------------------------------------------------------------------------------------------
// "".join(parts): the texts joined as Python joins them, so any text Python holds passes
// through unchanged. Every part must be a str.
py::Ref join(std::initializer_list<py::Ref> parts);
py::Ref join(const std::vector<py::Ref>& parts);

// The plug-in's translation function `_` (a module-level name, read when used) applied to text.
py::Ref tr(const py::Call& c, const char* text);
py::Ref tr(const py::Call& c, const std::string& text);

// One console line through print(): the plug-in's prefix (its name as the module knows it),
// directly followed by str() of each part.
void console_line(const py::Ref& prefix, std::initializer_list<py::Ref> parts);

// The console line that a main screen's class prints about the desktop width: the prefix, then
// " - skin 1080p... ok" (1920 and wider), " - skin 720p... ne bum islo" (exactly 1280) or
// " - skin je ispod 720p... ne bum islo".
void print_skin_width_line(const py::Ref& prefix, long long desktop_width);

// ---------------------------------------------------------------------------------------------
// Set-up imports, host names, settings and classes
// ---------------------------------------------------------------------------------------------
// One import statement of a module's set-up, bound into the module's namespace as Python binds
// it:
//     {"os"}                                           import os
//     {"urllib.request"}                               import urllib.request (binds urllib)
//     {"Screens.InfoBar", {"InfoBar", "MoviePlayer"}}  from Screens.InfoBar import InfoBar, MoviePlayer
//     {"os", {"popen as os_popen"}}                    from os import popen as os_popen
//     {"Components.config", {"*"}}                     from Components.config import *
//     {"util", {"OSDBServer"}, 1}                      from .util import OSDBServer
//     {"", {"_"}, 1}                                   from . import _
struct Import {
    const char* module;
    std::initializer_list<const char*> names = {};
    int level = 0;  // 0 absolute, 1 the module's own package, 2 the package above it
};
// Runs the statements in their order; one that fails stops there with its error.
void bind_imports(const py::Ref& globals, std::initializer_list<Import> statements);

// A host name: the module-level binding when the module has one (tests may replace it), else
// imported from the host module that defines it.
py::Ref global_or_import(const py::Call& c, const char* name, const char* module);

// How a setting is read: its `value` attribute, or its getValue().
enum class SettingRead { value, get_value };
// The setting object config.plugins.<section>.<name> of the host's configuration tree.
py::Ref setting(const py::Call& c, const char* section, const char* name);
// The setting's value, or `fallback` when it cannot be read (a host without it).
py::Ref setting_or(const py::Call& c, const char* section, const char* name, const py::Ref& fallback,
                   SettingRead read = SettingRead::value);

// One row of a screen class's method table: the method's name, its Python parameter list and
// its body. A private name ("__onClose") is stored mangled, as Python would.
struct MethodRow {
    const char* name;
    const char* signature;
    py::Ref (*body)(py::Call&);
};
// Adds the rows to the class being built, in the table's order (the class dictionary's order).
void add_methods(py::ClassBuilder& cls, const MethodRow* rows, size_t count);
template <size_t N> void add_methods(py::ClassBuilder& cls, const MethodRow (&rows)[N]) {
    add_methods(cls, rows, N);
}

// Reads the whole file at `path` into `data` with plain system calls; touches no Python, so the
// caller may release the GIL around it. The errno of a failure to open (a folder counts as one,
// EISDIR, as Python's open() has it) or to read, else both 0.
struct WholeFileRead {
    int open_error = 0;
    int read_error = 0;
};
WholeFileRead read_whole_file(const char* path, std::string& data);

// A screen class's layout: the file's path (the class attribute skinfile) and its whole text
// (skin), read as Python's open(skinfile).read() reads it, in the class statement.
struct Layout {
    py::Ref skinfile;
    py::Ref skin;
};
// Reads layout files as open(skinfile).read() reads them, with open()'s errors (a missing or
// unreadable file raises), but without Python's file objects, which cost many times what the
// read itself does: one reader serves the layouts of a module's set-up.
class LayoutReader {
public:
    LayoutReader();
    Layout read(const py::Ref& skinfile) const;

private:
    py::Ref fs_encoding_, fs_errors_;  // sys.getfilesystemencoding(), sys.getfilesystemencodeerrors()
    py::Ref getencoding_;              // _locale.getencoding, or null in Python's UTF-8 mode
};
// A module's table of screen classes: each row one class statement, made at the import in the
// table's order.
struct ScreenClassRow {
    const char* name;
    const char* base;    // module-level name of the base class
    const char* layout;  // the layout file's name after the module's layout folder; nullptr: none
    void (*add_methods)(py::ClassBuilder&);
    bool prints_width_line;  // the class statement prints the line about the desktop width
};
// What differs between the modules' tables, each asked when a class statement needs it (as the
// statement itself would read it): the console prefix of the width line, and the text a
// layout's file name follows (the folder of the module's layouts).
struct ScreenClassPlace {
    std::function<py::Ref()> console_prefix;
    std::function<py::Ref()> layout_folder;
};
// Makes the classes in the table's order, each as its class statement does: the base looked
// up, the width line printed (with the module's size_width), the layout read (a missing file
// stops the import at that class), then the class made and bound under its name.
void add_screen_classes(py::ModuleBuilder& m, const ScreenClassRow* rows, size_t count, const ScreenClassPlace& place);
template <size_t N>
void add_screen_classes(py::ModuleBuilder& m, const ScreenClassRow (&rows)[N], const ScreenClassPlace& place) {
    add_screen_classes(m, rows, N, place);
}

// False once the host has closed the screen: closing empties a screen's attributes. A worker
// that outlives its screen, or starts only after it closed, leaves it alone.
bool screen_is_open(const py::Ref& screen);

// The full-HD screen that the plug-ins' layouts are drawn for, in pixels.
constexpr long long kFullHdWidth = 1920;
constexpr long long kFullHdHeight = 1080;

// Paint, then work: starts the screen's one-shot `timer`, whose callback does a slow step, a
// moment from now, so that what the screen has just shown (a notice saying to wait) is drawn
// before the interface waits for the step.
constexpr long long kPaintFirstMs = 20;
inline void start_after_paint(const py::Ref& timer) { timer.call("start", kPaintFirstMs, true); }

// ---------------------------------------------------------------------------------------------
// The minimal player
// ---------------------------------------------------------------------------------------------
// The host's service type of a media file or web address, played by its media framework:
// eServiceReference(kMediaServiceType, 0, path).
constexpr long long kMediaServiceType = 4097;

// How the minimal player's leave action ends it.
enum class PlayerLeave {
    closes,             // leavePlayer() closes the screen itself
    through_confirmed,  // leavePlayer() calls leavePlayerConfirmed(), which closes it
};
// The methods of a class derived from the host's MoviePlayer, constructed with (session,
// service): the host player plays the service under the layout name "MoviePlayer"; its key map
// "actions" (OkCancelActions, InfobarSeekActions, MediaPlayerActions, MovieSelectionActions,
// priority -2) sends "cancel" and "stop" to leavePlayer, which leaves at once without asking;
// doEofInternal(playing) closes the screen at the end of the stream; showMovies() does nothing.
void add_minimal_player_methods(py::ClassBuilder& cls, PlayerLeave leave);

// ---------------------------------------------------------------------------------------------
// Key maps and the overlay key hand-over
// ---------------------------------------------------------------------------------------------
// (action, name of the screen's method it calls)
using Actions = std::vector<std::pair<const char*, const char*>>;
// ActionMap(contexts, {action: screen.<method>}, prio); without prio the host's default one.
py::Ref action_map(const py::Call& c, const py::Ref& screen, const std::vector<const char*>& contexts,
                   const Actions& actions);
py::Ref action_map(const py::Call& c, const py::Ref& screen, const std::vector<const char*>& contexts,
                   const Actions& actions, int prio);
// An overlay's key map: OkCancelActions only, the host's default priority, stored as
// screen[key] and switched off until the overlay takes the keys.
void overlay_key_map(const py::Call& c, const py::Ref& screen, const char* key, const char* on_ok,
                     const char* on_cancel);

// The hand-over of the remote-control keys between a screen and an overlay dialog drawn over
// it. On the way in the screen's main map "actions" goes off (disabled, exec ended) before the
// overlay's map screen[overlay_map] and then the dialog's own map come on; on the way out the
// main map comes back first. Showing and hiding the dialog is the caller's last step.
void hand_keys_to(const py::Ref& screen, const char* overlay_map, const py::Ref& dialog);
void take_keys_back(const py::Ref& screen, const char* overlay_map, const py::Ref& dialog);

// ---------------------------------------------------------------------------------------------
// The message box and the pop-up list of the plug-ins' screens
// ---------------------------------------------------------------------------------------------
// Where a screen keeps its message box (an attribute) and the key map it gives the keys to
// while the box is shown (an item).
constexpr const char* kMessageBoxAttribute = "cacheDialog";
constexpr const char* kMessageBoxKeyMap = "dialogactions";
// The message-box hand-over of such a screen: the bodies of its methods ZELdialogStart (with
// kMessageBoxStartSignature) and ZELdialogStop(self), for its method table. Start hands the keys
// to the box, notes whether the box asks Yes/No and shows it with the six values unchanged;
// stop gives the keys back, ends any question and hides the box.
constexpr const char* kMessageBoxStartSignature =
    "self, duration, title, message, ikona='question', red=False, YesNo=False";
py::Ref message_box_start(py::Call& c);
py::Ref message_box_stop(py::Call& c);
// True while the box on the screen is a Yes/No question that the screen started and the user
// has not left. The screen's own record decides: the box promises no way to tell what it shows,
// and its response() is the answer of the last Yes/No box, whatever box is shown now.
bool box_asks_yes_no(const py::Ref& screen);

// A message box through the screen's own hand-over, shown until dismissed:
// ZELdialogStart(-1, title, message, ikona=icon, red=False, YesNo=yes_no). Title and message
// are shown as given.
void message_box(const py::Ref& screen, const py::Ref& title, const py::Ref& message, const char* icon,
                 bool yes_no = false);
// The error box of a refusal: the translated title "Error", icon "error", no Yes/No; the
// message is translated here.
void error_box(const py::Call& c, const py::Ref& screen, const char* message);
// The same box with a message shown as it is (an error's own text).
void error_box_text(const py::Call& c, const py::Ref& screen, const py::Ref& message);
// A notice drawn over the screen without taking its keys: dialog.start(ms, title, message,
// icon), hidden by the dialog itself after `ms` milliseconds. Title and message are shown as given.
void notice(const py::Ref& dialog, long long ms, const py::Ref& title, const py::Ref& message,
            const char* icon = "information");

// A pop-up row: the shown label and the action key.
py::Ref popup_row(const py::Ref& label, const char* key);
// A row whose label is translated, followed by an untranslated suffix (" (-R)", "...").
py::Ref translated_row(const py::Call& c, const char* label, const char* key, const char* suffix = "");
// A separator row: two empty texts.
py::Ref popup_separator();
// The pop-up list centred on the screen, every value by keyword: rows (their number),
// text_in_rows, height 70, width ("auto" when none is given), pos_left and pos_top "center",
// width_offset.
void centred_popup(const py::Ref& screen, const std::vector<py::Ref>& rows, long long width_offset,
                   const py::Ref& width = py::Ref());

// The host's keyboard, opened with session.openWithCallback(screen.<callback>,
// VirtualKeyBoard, title=title, text=text).
void open_keyboard(const py::Call& c, const py::Ref& screen, const char* callback, const py::Ref& title,
                   const py::Ref& text);

// ---------------------------------------------------------------------------------------------
// Shell commands and files
// ---------------------------------------------------------------------------------------------
// How a failed command appears on the console.
enum class CommandEcho {
    as_given,            // the command and its error output as they are
    credentials_masked,  // "scheme://user:secret@host" shown as "scheme://***@host"
};
// The `execute` of the plug-ins' screens: runs cmd (a str) through /bin/sh and waits for it,
// with the GIL released. Output and error text are read together, so a command that fills its
// error pipe cannot block. Returns the standard output decoded as UTF-8 when the exit status is
// 0, else the error output; undecodable bytes become U+FFFD. A failure writes two console lines:
// "Error: failed to execute command:" with the command, then the raw error output bytes.
// A command that is not a str, or holds a NUL (the shell would run it cut off), is refused.
py::Ref execute(const py::Ref& cmd, CommandEcho echo);
// The text with the user name and password of every network address replaced by "***".
py::Ref mask_credentials(const py::Ref& text);

// Writing a file through a private temporary file in the same folder, renamed over the file's
// name once complete: a failed write (a full disk) never leaves a cut-off file, and nobody else
// can read the new content before it has its final permissions.
//
// What the writer does with a symbolic link at the file's name:
enum class AtLink {
    follow,   // the file it points to is replaced (the user's own link to a file he edits); the
              // new file keeps that file's permissions and owner, where allowed
    replace,  // the link gives way to the new file, so nothing is ever written through a link
              // planted at a name in a shared folder; whatever was at the name lends the new
              // file nothing (it may have been planted too)
};
struct FileWrite {
    AtLink at_link = AtLink::follow;
    // A file whose permission bits (no set-id bits) and owner the new file takes, in place of
    // the rules above (a backup is as readable as the file it copies).
    py::Ref permissions_of;
    // The content is flushed to the disk before the rename (a file that must survive a power
    // cut); a file that is fetched again when lost needs no flush.
    bool sync = true;
};
// `fill` writes the new content, into `file` (the temporary file, open for binary writing) or,
// through an outside program, at `temp_path`, and returns false to drop it (the old file stays).
using FileFill = std::function<bool(const py::Ref& temp_path, const py::Ref& file)>;
// The temporary file is made readable by its owner only; once filled it is flushed (to the disk
// where `sync`), given its final permissions (see FileWrite; a new file those of the process's
// umask) and renamed over the name. On any failure it is removed, the old file stays as it was and the
// error reaches the caller; an error about the folder names `path`. Returns whether the new
// content was put in place.
bool write_through_temp(const py::Ref& path, const FileWrite& how, const FileFill& fill);
// The whole new content `data` (bytes) written that way.
void replace_file_content(const py::Ref& path, const py::Ref& data, const FileWrite& how = {});

}  // namespace hostkit
