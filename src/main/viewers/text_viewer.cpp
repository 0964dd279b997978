// ZELPreviewTextFile: the text viewer and line editor. It shows a text file as a list of its
// lines (each ending with "\n"), edits, inserts and deletes single lines through the virtual
// keyboard, and on leaving a changed file asks whether to save it, with an optional backup.
//
// Saving never loses data: the backup and the file are each written through a temporary file
// renamed over their names, so a failed write never leaves a cut-off file or backup; a failed
// backup stops the save and leaves the file untouched; after either failure an error box is
// shown and the viewer stays open with the edited lines. The text is written back in the
// encoding it was read in. OK on an error box only returns to the lines: only the answer to the
// save question writes the file.
#include <string>

#include "viewers.h"

namespace fm::viewers {

namespace {

const char* const kClassName = "ZELPreviewTextFile";

py::Ref lines_of(const py::Ref& self) { return self.attr("list"); }
bool has_lines(const py::Ref& self) { return lines_of(self).len() > 0; }

// A file that could not be read to its end is only shown: its lines are never written back.
bool editable(const py::Ref& self) {
    return has_lines(self) && !self.attr_or("readOnly", py::False()).truthy();
}

py::Ref with_newline(const py::Ref& text) { return py::str(text.str() + "\n"); }

// A last line without its line end gets one, so every element ends with "\n".
void end_last_line(const py::Ref& lines) {
    if (lines.len() == 0) return;
    py::Ref last = lines.item(-1);
    if (!last.call("endswith", "\n").truthy()) lines.set_item(-1, with_newline(last));
}

void open_keyboard(const py::Call& c, const py::Ref& self, const char* callback, const char* title,
                   const py::Ref& preset) {
    hostkit::open_keyboard(c, self, callback, tr(c, title), preset);
}

// A console line and an error box for a step that failed (`where`: the method); OK or exit on
// the box returns to the lines.
void report_failure(const py::Call& c, const py::Ref& self, const char* where, const py::Ref& text) {
    console(c, {py::str(" --main--ZELPreviewTextFile--"), py::str(where), py::str(": "), text});
    hostkit::error_box_text(c, self, text);
}

// ---------------------------------------------------------------------------------- screen

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    py::Ref session = c[1];
    self.set_attr("session", session);
    global_or_import(c, "Screen", "Screens.Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELPreviewTextFile_FAKEEEEEE"));
    self.set_attr("file_name", c[2]);

    hostkit::overlay_key_map(c, self, "dialogactions", "ZELdialogResponse", "ZELdialogStop");
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"OkCancelActions", "WizardActions", "ColorActions", "NumberActions",
                                                  "MenuActions", "KeyboardInputActions", "SetupActions"},
                                                 {{"ok", "editLine"},
                                                  {"red", "deleteLine"},
                                                  {"green", "editLine"},
                                                  {"yellow", "insertBefore"},
                                                  {"blue", "insertAfter"},
                                                  {"cancel", "cancel"}},
                                                 -1));

    py::Ref lines = py::list({});
    self.set_attr("list", lines);
    self.set_item("list", global_or_import(c, "MenuList", "Components.MenuList")(lines));
    self.set_attr("IsChanged", py::False());

    py::Ref label = global_or_import(c, "Label", "Components.Label");
    self.set_item("key_red", label(tr(c, "Delete line")));
    self.set_item("key_green", label(tr(c, "Edit line")));
    self.set_item("key_yellow", label(tr(c, "Insert before")));
    self.set_item("key_blue", label(tr(c, "Insert after")));

    self.attr("onClose").call("append", self.attr(py::mangle(kClassName, "__onClose")));
    self.set_attr("cacheDialog", session.call("instantiateDialog", c.global("ZELMessage")));
    self.call("openFile", self.attr("file_name"));
    return py::None();
}

py::Ref openFile(py::Call& c) {
    py::Ref self = c[0];
    const py::Ref& fx = c[1];
    py::Ref lines = lines_of(self);
    // Nothing is reported when reading fails: the viewer shows what could be read. Lines read
    // before a decoding failure are shown but never written over the file.
    const bool read = hostkit::ignore_errors([&] {
        TextEncoding enc = detect_encoding(c, fx);
        // Universal line ends: LF, CR LF and a lone CR each end a line and become one "\n".
        // The list takes the file's lines in one call, as readlines() does, straight into the
        // list the widget shows; lines read before a decoding failure stay in it.
        py::Ref open = py::builtin("open");
        py::closing(enc.name.is_none() ? open(fx, "r") : open(fx, "r", py::kw("encoding", enc.name)),
                    [&](const py::Ref& f) { lines.call("extend", f); });
        // Kept for writing the file back the way it was read.
        self.set_attr("fileEncoding", enc.name);
        self.set_attr("fileBom", py::bytes(enc.bom));
        end_last_line(lines);
        const bool titled = hostkit::ignore_errors([&] {
            py::Ref name = py::str(base_name(fx.str()));
            self.set_attr("samoFileName", name);
            self.call("setTitle", name);
        });
        if (!titled) {
            self.call("setTitle", "");
            self.set_attr("samoFileName", py::str(""));
        }
    });
    if (!read && lines.len() > 0) self.set_attr("readOnly", py::True());
    return py::None();
}

py::Ref onClose(py::Call&) { return py::None(); }

// ---------------------------------------------------------------------------- line editing

py::Ref editLine(py::Call& c) {
    py::Ref self = c[0];
    if (!editable(self)) return py::None();
    // No line under the cursor: nothing to edit.
    hostkit::ignore_errors([&] {
        py::Ref index = self.item("list").call("getSelectionIndex");
        self.set_attr("lineNumber", index);
        py::Ref old_text = lines_of(self).item(index);
        if (old_text.call("endswith", "\n").truthy()) old_text = old_text.call("replace", "\n", "");
        self.set_attr("oldText", old_text);
        open_keyboard(c, self, "editLineReturn", "Edit Line", old_text);
    });
    return py::None();
}

py::Ref editLineReturn(py::Call& c) {
    py::Ref self = c[0];
    const py::Ref& vrati = c[1];
    self.set_attr("newText", vrati);
    if (!vrati.truthy()) return py::None();
    if (vrati == self.attr("oldText")) return py::None();
    self.set_attr("IsChanged", py::True());
    hostkit::handle_errors(
        [&] {
            py::Ref lines = lines_of(self);
            py::Ref index = self.attr("lineNumber");
            lines.call("pop", index);
            lines.call("insert", index, with_newline(vrati));
        },
        [&](const py::Error& e) { report_failure(c, self, "editLineReturn", hostkit::error_text(e)); });
    return py::None();
}

// Yellow and blue: the keyboard for a new line, inserted before or after the selected one.
enum class Place { before, after };

py::Ref ask_new_line(py::Call& c, const char* callback) {
    py::Ref self = c[0];
    if (!editable(self)) return py::None();
    open_keyboard(c, self, callback, "Insert new line", py::str(""));
    return py::None();
}

py::Ref insert_entered_line(py::Call& c, Place place, const char* where) {
    py::Ref self = c[0];
    const py::Ref& vrati = c[1];
    self.set_attr("lineNumber", self.item("list").call("getSelectedIndex"));
    if (!vrati.truthy()) return py::None();
    hostkit::handle_errors(
        [&] {
            py::Ref lines = lines_of(self);
            py::Ref index = self.attr("lineNumber");
            if (place == Place::after) {
                end_last_line(lines);  // the new line may become the last one
                index = index + 1;
            }
            lines.call("insert", index, with_newline(vrati));
            self.set_attr("IsChanged", py::True());
        },
        [&](const py::Error& e) { report_failure(c, self, where, hostkit::error_text(e)); });
    return py::None();
}

py::Ref insertBefore(py::Call& c) { return ask_new_line(c, "insertBeforeReturn"); }
py::Ref insertAfter(py::Call& c) { return ask_new_line(c, "insertAfterReturn"); }
py::Ref insertBeforeReturn(py::Call& c) { return insert_entered_line(c, Place::before, "insertBeforeReturn"); }
py::Ref insertAfterReturn(py::Call& c) { return insert_entered_line(c, Place::after, "insertAfterReturn"); }

py::Ref deleteLine(py::Call& c) {
    py::Ref self = c[0];
    if (!editable(self)) return py::None();
    // No line under the cursor: nothing to delete.
    hostkit::ignore_errors([&] {
        py::Ref widget = self.item("list");
        py::Ref index = widget.call("getSelectedIndex");
        self.set_attr("lineNumber", index);
        py::Ref lines = lines_of(self);
        lines.call("pop", index);
        widget.call("setList", lines);
        self.set_attr("IsChanged", py::True());
    });
    return py::None();
}

// ------------------------------------------------------------------------------ leaving, save

py::Ref cancel(py::Call& c) {
    py::Ref self = c[0];
    if (self.attr("IsChanged").truthy()) {
        py::Ref message =
            join({tr(c, "Would you like to save"), py::str(" "), self.attr("samoFileName"), py::str("?")});
        hostkit::message_box(self, tr(c, "Confirm Save"), message, "question", true);
    } else {
        self.call("close");
    }
    return py::None();
}

// Copies the file to its ".bak" beside it, through a temporary file renamed over that name: a
// link planted there is replaced, never followed, and a copy that fails (a full disk) leaves the
// old backup as it was. The backup is as readable as the file it copies.
void make_backup(const py::Ref& file_name) {
    hostkit::write_through_temp(file_name + ".bak", {hostkit::AtLink::replace, file_name},
                                [&](const py::Ref&, const py::Ref& backup) {
                                    py::closing(py::builtin("open")(file_name, "rb"), [&](const py::Ref& original) {
                                        py::import("shutil").call("copyfileobj", original, backup);
                                    });
                                    return true;
                                });
}

// Writes the lines over the file. True when the file now holds them.
bool save(const py::Call& c, const py::Ref& self) {
    py::Ref file_name = self.attr("file_name");
    bool saved = false;
    hostkit::handle_errors(
        [&] {
            bool exists = global_or_import(c, "fileExists", "Tools.Directories")(file_name).truthy();
            if (exists && setting_value(c, "makeBackupFileOnEdit").truthy()) {
                auto refuse = [&](const py::Error& e) {
                    report_failure(c, self, "save",
                                   join({tr(c, "The backup copy could not be made, so the file was not saved."),
                                         py::str("\n"), hostkit::error_text(e)}));
                };
                if (!hostkit::handle_errors([&] { make_backup(file_name); }, refuse)) return;
            }
            py::Ref text = py::str("").call("join", lines_of(self));
            TextEncoding enc{self.attr_or("fileEncoding", py::None()),
                             self.attr_or("fileBom", py::bytes("")).as_bytes()};
            hostkit::replace_file_content(file_name, encode_like_original(enc, text));
            saved = true;
        },
        [&](const py::Error& e) {
            report_failure(c, self, "save",
                           join({tr(c, "The file could not be saved:"), py::str("\n"), hostkit::error_text(e)}));
        });
    return saved;
}

py::Ref dialogResponse(py::Call& c) {
    py::Ref self = c[0];
    // OK on an error box (a failed save, a failed edit) asks nothing: back to the lines, with
    // the edits kept and nothing written.
    const bool asked = hostkit::box_asks_yes_no(self);
    py::Ref answer = asked ? self.attr("cacheDialog").call("response").call("lower") : py::str("");
    self.call("ZELdialogStop");
    if (!asked) return py::None();
    if (answer == "yes") {
        if (!save(c, self)) return py::None();
    }
    self.call("close");
    return py::None();
}

// The class's methods in the order the class defines them.
const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, filename", init},
    {"openFile", "self, fx", openFile},
    // The message box; only the answer to the save question may save.
    {"ZELdialogStart", hostkit::kMessageBoxStartSignature, hostkit::message_box_start},
    {"ZELdialogStop", "self", hostkit::message_box_stop},
    {"ZELdialogResponse", "self", dialogResponse},
    {"cancel", "self", cancel},
    {"editLine", "self", editLine},
    {"editLineReturn", "self, vrati", editLineReturn},
    {"insertBefore", "self", insertBefore},
    {"insertBeforeReturn", "self, vrati", insertBeforeReturn},
    {"insertAfter", "self", insertAfter},
    {"insertAfterReturn", "self, vrati", insertAfterReturn},
    {"deleteLine", "self", deleteLine},
    {"__onClose", "self", onClose},
};

}  // namespace

void add_text_viewer_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace fm::viewers
