// ZELimdbFavorites: the list of the favourites file. OK opens the selected film's details
// (through the same hand-off as the title search, with the stored id), green removes the entry
// from the file, yellow opens the guide screen for the playing service, exit closes.
#include "favourites.h"
#include "film_values.h"
#include "search/search.h"

namespace imdb {
namespace {

using favourites::FavouritesScreen;

constexpr const char* kRemovalFailurePrefix = "ZELHbbTVplayer error on removeFromFAV func: ";

py::Ref init(py::Call& c) {
    py::Ref self = c[0], session = c[1];
    self.set_attr("session", session);
    c.global("Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELimdbFavorites"));
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"SetupActions", "DirectionActions", "ListboxActions",
                                                  "ColorActions", "InputActions"},
                                                 {{"cancel", "close"},
                                                  {"ok", "Parsiraj"},
                                                  {"green", "removeFromFAV"},
                                                  {"yellow", "gotoEPGlist"}},
                                                 -1));
    for (const char* key : {"subTitle", "epgSearch", "remove"}) self.set_item(key, c.global("Label")(""));
    self.set_attr(favourites::kList, py::list({}));
    self.set_item(favourites::kList, c.global("MenuList")(self.attr(favourites::kList)));
    self.attr("onLayoutFinish").call("append", self.attr("LayoutFinished"));
    self.set_attr("timer", c.global("eTimer")());
    self.attr("timer").attr("callback").call("append", self.attr("ParsirajPodatke"));
    make_popup(c, self, session);
    const FavouritesScreen screen(self);
    screen.set_removed_name(py::str(""));
    screen.set_opened_id(py::str(""));
    self.attr("onClose").call("append", self.attr(py::mangle("ZELimdbFavorites", "__onClose")));
    return py::None();
}

// The timer stops and the pop-up (a dialog the screen instantiated, so the screen's to delete)
// goes with the screen.
py::Ref onClose(py::Call& c) {
    py::Ref self = c[0];
    self.attr("timer").call("stop");
    delete_popup(self);
    return py::None();
}

// The entries become the list on show (the same list object) and its count line.
void show_entries(const py::Call& c, const FavouritesScreen& screen, const std::vector<favourites::Entry>& entries) {
    std::vector<py::Ref> pairs;
    for (const favourites::Entry& e : entries) pairs.push_back(favourites::pair_of(e));
    py::Ref list = screen.rows();
    list.call("clear");
    list.call("extend", py::list(pairs));
    screen.list_widget().call("setList", list);
    screen.set_text("subTitle", join({tr(c, "Favorites"), py::str(": "), py::str(std::to_string(list.len()))}));
}

py::Ref LayoutFinished(py::Call& c) {
    py::Ref self = c[0];
    const FavouritesScreen screen(self);
    self.call("setTitle", tr(c, "My Favorites"));
    screen.set_text("epgSearch", tr(c, "EPG Search"));
    screen.set_text("remove", tr(c, "Remove from Favorites"));
    self.call("openFavorites");
    return py::None();
}

// Without a file the list and the count line stay empty; a file that cannot be read or decoded
// lists nothing, with the count 0 and a console line that says why.
py::Ref openFavorites(py::Call& c) {
    const FavouritesScreen screen(c[0]);
    py::Ref path = c.global("FAVORITESfile");
    if (!c.global("fileExists")(path).truthy()) return py::None();
    favourites::Content now;
    try {
        now = favourites::read(path);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        console({py::str(" - cannot read the favourites file "), path, py::str(": "), hostkit::error_text(e)});
    }
    show_entries(c, screen, now.entries);
    return py::None();
}

// The removal starts from the file as it is now, not from the list read when the screen
// opened: entries added since stay, entries removed meanwhile do not come back. The first
// entry equal to the selected pair goes; the list then shows what was written.
py::Ref removeFromFAV(py::Call& c) {
    const FavouritesScreen screen(c[0]);
    if (screen.rows().len() == 0) return py::None();
    py::Ref chosen = screen.selected_pair();
    if (chosen.is_none()) return py::None();
    screen.set_removed_name(chosen.item(0));
    py::Ref path = c.global("FAVORITESfile");
    py::Ref session = c[0].attr("session");

    favourites::Content now;
    try {
        now = favourites::read(path);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        favourites::report_failure(c, session, kRemovalFailurePrefix, e);
        return py::None();
    }
    std::vector<favourites::Entry> kept;
    bool found = false;
    for (const favourites::Entry& e : now.entries) {
        if (!found && favourites::pair_of(e) == chosen)
            found = true;
        else
            kept.push_back(e);
    }
    if (!found) {  // gone from the file already: nothing to write
        show_entries(c, screen, now.entries);
        return py::None();
    }
    try {
        favourites::write_entries(path, kept);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        favourites::report_failure(c, session, kRemovalFailurePrefix, e);
        show_entries(c, screen, now.entries);  // the file as it still is
        return py::None();
    }
    show_entries(c, screen, kept);
    hostkit::notice(screen.popup(), 2000, screen.removed_name(), tr(c, "was removed from the favorites"));
    return py::None();
}

// OK on an empty list does nothing.
py::Ref Parsiraj(py::Call& c) {
    const FavouritesScreen screen(c[0]);
    if (screen.selected_pair().is_none()) return py::None();
    hostkit::notice(screen.popup(), 2000, tr(c, "Collecting data"), tr(c, "Please wait a moment..."));
    hostkit::start_after_paint(c[0].attr("timer"));
    return py::None();
}

// The hand-off of the selected entry, with its id as stored. A line without "=" has no id:
// no film record is asked and nothing opens.
py::Ref ParsirajPodatke(py::Call& c) {
    const FavouritesScreen screen(c[0]);
    py::Ref chosen = screen.selected_pair();
    if (chosen.is_none()) return py::None();
    screen.set_opened_id(chosen.item(1));
    py::Ref id = screen.opened_id();
    if (id.len() == 0) {
        c.set_global(film::kImdbId, id);
        return py::None();
    }
    hand_off_film(c, c[0].attr("session"), id, TitleFailure::console_line);
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session", init},
    {"LayoutFinished", "self", LayoutFinished},
    {"openFavorites", "self", openFavorites},
    {"removeFromFAV", "self", removeFromFAV},
    {"gotoEPGlist", "self", open_guide_for_playing_service},
    {"Parsiraj", "self", Parsiraj},
    {"ParsirajPodatke", "self", ParsirajPodatke},
    {"__onClose", "self", onClose},
};

}  // namespace

void add_favorites_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace imdb
