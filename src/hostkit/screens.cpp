// What the plug-ins' screens share: key maps, the key hand-over to overlay dialogs, the message
// box, the pop-up list and the keyboard.
#include "hostkit.h"

namespace hostkit {

namespace {

py::Ref context_list(const std::vector<const char*>& contexts) {
    std::vector<py::Ref> names;
    for (const char* context : contexts) names.push_back(py::str(context));
    return py::list(names);
}

// Each method name is looked up on the screen here and the result is kept in the table. A screen
// must therefore already have every method it names when the map is built, and an attribute
// replaced afterwards does not reach the map.
py::Ref action_table(const py::Ref& screen, const Actions& actions) {
    py::Ref table = py::dict();
    for (const auto& a : actions) table.set_item(a.first, screen.attr(a.second));
    return table;
}

py::Ref action_map_class(const py::Call& c) { return global_or_import(c, "ActionMap", "Components.ActionMap"); }

}  // namespace

// Looks only at whether the instance dictionary holds anything, so it can be asked of a screen
// whose attributes were cleared on closing, where reading a particular attribute would fail.
bool screen_is_open(const py::Ref& screen) { return screen.attr("__dict__").len() > 0; }

// Passes no priority, so ActionMap's own default applies; the overload below is for maps that need
// another, such as the -1 of ZELmain's main map.
py::Ref action_map(const py::Call& c, const py::Ref& screen, const std::vector<const char*>& contexts,
                   const Actions& actions) {
    return action_map_class(c)(context_list(contexts), action_table(screen, actions));
}

py::Ref action_map(const py::Call& c, const py::Ref& screen, const std::vector<const char*>& contexts,
                   const Actions& actions, int prio) {
    return action_map_class(c)(context_list(contexts), action_table(screen, actions), prio);
}

void overlay_key_map(const py::Call& c, const py::Ref& screen, const char* key, const char* on_ok,
                     const char* on_cancel) {
    py::Ref map = action_map(c, screen, {"OkCancelActions"}, {{"ok", on_ok}, {"cancel", on_cancel}});
    screen.set_item(key, map);
    // The screen's exec begins this map along with its other items, so it has to be disabled to
    // leave OK and EXIT with the main map until hand_keys_to turns it on.
    map.call("setEnabled", false);
}

namespace {

// A key map on (enabled, exec begun) or off (disabled, exec ended).
void switch_map(const py::Ref& map, bool on) {
    map.call("setEnabled", on);
    map.call(on ? "execBegin" : "execEnd");
}

}  // namespace

// The main map goes off before the overlay's comes on, so the two never answer the same key
// together. The dialog's own map is begun by hand because the dialog is only shown over the
// screen, not run by the session.
void hand_keys_to(const py::Ref& screen, const char* overlay_map, const py::Ref& dialog) {
    switch_map(screen.item("actions"), false);
    switch_map(screen.item(overlay_map), true);
    dialog.item("actions").call("execBegin");
}

// Undoes hand_keys_to and needs the same map key and dialog; otherwise the overlay's map stays on
// beside the main one.
void take_keys_back(const py::Ref& screen, const char* overlay_map, const py::Ref& dialog) {
    switch_map(screen.item("actions"), true);
    switch_map(screen.item(overlay_map), false);
    dialog.item("actions").call("execEnd");
}

namespace {

// The screen's record of the box it started last: true while that box asks Yes/No.
constexpr const char* kQuestionRecord = "askedYesNo";

}  // namespace

// The six arguments after the screen reach the box's start unchanged; the last, the Yes/No flag,
// is also recorded for box_asks_yes_no.
py::Ref message_box_start(py::Call& c) {
    const py::Ref& screen = c[0];
    py::Ref box = screen.attr(kMessageBoxAttribute);
    hand_keys_to(screen, kMessageBoxKeyMap, box);
    // A new box takes the place of the one shown (an error in place of a question): the record
    // is always that of the last box started.
    screen.set_attr(kQuestionRecord, py::boolean(c[6].truthy()));
    box.call("start", c[1], c[2], c[3], c[4], c[5], c[6]);
    return py::None();
}

py::Ref message_box_stop(py::Call& c) {
    const py::Ref& screen = c[0];
    py::Ref box = screen.attr(kMessageBoxAttribute);
    // Leaving the box by any way (OK, EXIT, a worker closing it) ends its question.
    screen.set_attr(kQuestionRecord, py::False());
    take_keys_back(screen, kMessageBoxKeyMap, box);
    box.call("stop");
    return py::None();
}

// A screen that has not started a box yet has no record, which counts as no question.
bool box_asks_yes_no(const py::Ref& screen) { return screen.attr_or(kQuestionRecord, py::False()).truthy(); }

void message_box(const py::Ref& screen, const py::Ref& title, const py::Ref& message, const char* icon,
                 bool yes_no) {
    screen.call("ZELdialogStart", -1, title, message, py::kw("ikona", icon), py::kw("red", false),
                py::kw("YesNo", yes_no));
}

void error_box(const py::Call& c, const py::Ref& screen, const char* message) {
    message_box(screen, tr(c, "Error"), tr(c, message), "error");
}

// Only the title is translated here; the message is shown as given, which suits text put together
// at run time.
void error_box_text(const py::Call& c, const py::Ref& screen, const py::Ref& message) {
    message_box(screen, tr(c, "Error"), message, "error");
}

// Starts the dialog directly: no keys are handed over and no question is recorded, so the screen
// keeps answering its keys.
void notice(const py::Ref& dialog, long long ms, const py::Ref& title, const py::Ref& message, const char* icon) {
    dialog.call("start", ms, title, message, icon);
}

py::Ref popup_row(const py::Ref& label, const char* key) { return py::tuple({label, py::str(key)}); }

// The suffix is joined on after translation, so it is not part of the text looked up: "Copy" with
// " (2)" gives the translation of "Copy" followed by " (2)". It may be empty but not null, since
// its first character is read.
py::Ref translated_row(const py::Call& c, const char* label, const char* key, const char* suffix) {
    py::Ref shown = tr(c, label);
    if (*suffix) shown = join({shown, py::str(suffix)});
    return popup_row(shown, key);
}

py::Ref popup_separator() { return py::tuple({py::str(""), py::str("")}); }

// A null `width` stands for "auto".
void centred_popup(const py::Ref& screen, const std::vector<py::Ref>& rows, long long width_offset,
                   const py::Ref& width) {
    screen.call("ZELdialogPopUpMenuStart", py::kw("rows", rows.size()),
                py::kw("text_in_rows", py::list(rows)), py::kw("height", 70),
                py::kw("width", width ? width : py::str("auto")), py::kw("pos_left", "center"),
                py::kw("pos_top", "center"), py::kw("width_offset", width_offset));
}

// The host calls the named method when the keyboard closes, with the text entered or None if the
// user cancelled, so that method must take one argument and allow for None.
void open_keyboard(const py::Call& c, const py::Ref& screen, const char* callback, const py::Ref& title,
                   const py::Ref& text) {
    screen.attr("session").call("openWithCallback", screen.attr(callback),
                                global_or_import(c, "VirtualKeyBoard", "Screens.VirtualKeyBoard"),
                                py::kw("title", title), py::kw("text", text));
}

}  // namespace hostkit
