// ZELimdbPerson: the page of one cast or crew member, opened from the details screen with the
// person's film-database id and the role. Its layout step fetches the person's record once and
// shows the photo, the name, the dates, the biography and the IMDb page; the filmography and
// the picture list start hidden (their keys are in person_filmography.cpp), and moving the
// cursor in the picture list shows the chosen picture in the photo area.
#include "person.h"
#include "pictures/pictures.h"

namespace imdb {
namespace person {
namespace {

constexpr const char* kPhotoFile = "/tmp/zelimdb/personinfo.jpg";
constexpr const char* kChosenFile = "/tmp/zelimdb/image.jpg";

const char* const kLabels[] = {"aTMDBid", "aName", "aInfo", "aBirth", "aBio", "aOther", "aExtra", "aGreen", "aYellow"};

// The picture file loaded past the host's picture cache (the fixed names carry a different
// picture each time) and set in the photo area. A file the host cannot decode (a web page in
// place of a picture) fails like a failed download, rather than emptying the photo area.
void show_photo(const py::Call& c, const PersonScreen& screen, const char* file) {
    py::Ref picture = c.global("LoadPixmap")(py::kw("path", file), py::kw("cached", false));
    if (picture.is_none()) py::raise(py::exc::ValueError, std::string("not a picture: ") + file);
    screen.photo().call("setPixmap", picture);
}

// The picture of the picture server's `path` downloaded into `file` and shown. The download
// lands in place only when complete, so a failed one leaves the file and the photo area as
// they were.
void fetch_photo(const py::Call& c, const TimeBudget& budget, const PersonScreen& screen, const py::Ref& path,
                 const char* file) {
    download_picture(c, budget, tmdb_picture_url(c, kPictureSize, path), py::str(file));
    show_photo(c, screen, file);
}

py::Ref init(py::Call& c) {
    py::Ref self = c[0], session = c[1];
    c.global("Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELimdbPerson"));
    py::Ref text = py::builtin("str");
    py::Ref id = text(c[2]);
    // The host decides what a close during construction does; the screen is built all the same.
    if (id == "") self.call("close");
    const PersonScreen screen(self);
    screen.set_person(id, text(c[3]));
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"SetupActions", "DirectionActions", "ListboxActions", "ColorActions",
                                                  "InputActions"},
                                                 {{"green", "FilmOrBio"},
                                                  {"yellow", "DajSlikeGlumca"},
                                                  {"cancel", "cancel"},
                                                  {"ok", "getmovieInfo"}},
                                                 -1));
    py::Ref Label = c.global("Label");
    for (const char* label : kLabels) self.set_item(label, Label(""));
    // Each list widget shows the very list object of the same name, which the fetches fill.
    py::Ref MenuList = c.global("MenuList");
    for (const char* list : {kMovieList, kPictureList}) {
        self.set_attr(list, py::list({}));
        self.set_item(list, MenuList(self.attr(list)));
    }
    self.set_item("fake", Label(""));
    self.set_item("aCover", c.global("Pixmap")());
    self.attr("onLayoutFinish").call("append", self.attr("LayoutFinished"));

    make_popup(c, self, session);
    py::Ref eTimer = c.global("eTimer");
    static const std::pair<const char*, const char*> kTimers[] = {
        {"timer", "dajSvefilmoveOdabranogGlumca1"}, {"timer2", "DajSlikeGlumca1"}, {"timer3", "getmovieInfo1"}};
    for (const auto& [timer, step] : kTimers) {
        self.set_attr(timer, eTimer());
        self.attr(timer).attr("callback").call("append", self.attr(step));
    }
    screen.list_widget(kPictureList).attr("onSelectionChanged").call("append", self.attr("selectionChanged"));
    self.attr("onClose").call("append", self.attr(py::mangle("ZELimdbPerson", "__onClose")));
    return py::None();
}

// The chosen picture of the picture list in the photo area; whatever fails leaves the photo
// area as it is, silently. An empty list has no entry to fetch.
py::Ref selectionChanged(py::Call& c) {
    const PersonScreen screen(c[0]);
    hostkit::ignore_errors([&] {
        py::Ref current = screen.list_widget(kPictureList).call("getCurrent");
        if (current.is_none()) return;
        fetch_photo(c, TimeBudget(c), screen, py::builtin("str")(current), kChosenFile);
    });
    return py::None();
}

// One value of the person record as text, "N/A" when it cannot be read (no record, a missing
// field); a null field reads "None".
py::Ref record_value(const PersonScreen& screen, const char* field, const char* suffix = "") {
    py::Ref value = py::str("N/A");
    hostkit::ignore_errors([&] { value = py::builtin("str")(screen.record().item(field)) + suffix; });
    return value;
}

// BLUE + caption + ": " + WHITE + value, the caption translated on its own.
py::Ref captioned(const py::Call& c, const char* caption, const py::Ref& value) {
    py::Ref colours = c.global("bcolors");
    return join({colours.attr("BLUE"), tr(c, caption), py::str(": "), colours.attr("WHITE"), value});
}

void show_birth(const py::Call& c, const PersonScreen& screen) {
    py::Ref birthday = record_value(screen, "birthday");
    py::Ref deathday = record_value(screen, "deathday");
    py::Ref place = record_value(screen, "place_of_birth");
    py::Ref born = captioned(c, "Born", birthday);
    if (deathday == "N/A" || deathday == "None") {
        screen.set_text("aBirth", join({born, py::str("\n"), captioned(c, "Place of birth", place)}));
        return;
    }
    py::Ref colours = c.global("bcolors");
    screen.set_text("aBirth",
             join({born, py::str(" "), colours.attr("BLUE"), tr(c, "in"), py::str(" "), colours.attr("WHITE"), place,
                   py::str("\n"), captioned(c, "Died", deathday)}));
}

py::Ref LayoutFinished(py::Call& c) {
    py::Ref self = c[0];
    const PersonScreen screen(self);
    py::Ref prefix = join({tr(c, screen.role() == "crew" ? "Crew info" : "Actor info"), py::str(": ")});
    self.item("fake").call("hide");
    for (const char* list : {kMovieList, kPictureList}) screen.list_widget(list).attr("instance").call("hide");
    screen.set_text("aExtra", tr(c, "Biography"));
    screen.set_text("aGreen", tr(c, "Filmography"));
    screen.set_text("aYellow", tr(c, "Images"));

    const TimeBudget budget(c);
    const bool photo = hostkit::ignore_errors([&] {
        py::Ref path = join({py::str("person/"), screen.person_id(), py::str("?api_key="), c.global("apiTMDB"),
                             py::str("&language=en-US")});
        screen.set_record(tmdb_request(c, budget, path));
        fetch_photo(c, budget, screen, screen.record().item("profile_path"), kPhotoFile);
    });
    if (!photo) screen.photo().call("setPixmapFromFile", kNoCoverPicture);

    py::Ref name = record_value(screen, "name", "\n");
    screen.set_text("aName", name);
    self.call("setTitle", prefix + name);
    show_birth(c, screen);
    py::Ref biography = record_value(screen, "biography", "\n");
    py::Ref colours = c.global("bcolors");
    screen.set_text("aBio",
             join({colours.attr("BLUE"), tr(c, "Biography"), py::str(": "), py::str("\n"), colours.attr("WHITE"),
                   biography}));
    py::Ref imdb_id = record_value(screen, "imdb_id");
    py::Ref homepage = record_value(screen, "homepage");
    py::Ref page = c.global("IMDB_PERSON_SITE") + "/name/" + imdb_id;
    screen.set_text("aOther", join({captioned(c, "IMDb ID", page), py::str("\n"), captioned(c, "Homepage", homepage)}));
    return py::None();
}

// Nothing of the screen runs once it has gone: its timers stop, and its pop-up (a dialog the
// screen instantiated, so the screen's to delete) goes with it.
py::Ref onClose(py::Call& c) {
    py::Ref self = c[0];
    for (const char* timer : {"timer", "timer2", "timer3"}) self.attr(timer).call("stop");
    delete_popup(self);
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, tmdbID, who", init},
    {"selectionChanged", "self", selectionChanged},
    {"LayoutFinished", "self", LayoutFinished},
    {"dajSvefilmoveOdabranogGlumca", "self", dajSvefilmoveOdabranogGlumca},
    {"dajSvefilmoveOdabranogGlumca1", "self", dajSvefilmoveOdabranogGlumca1},
    {"getmovieInfo", "self", getmovieInfo},
    {"getmovieInfo1", "self", getmovieInfo1},
    {"FilmOrBio", "self", FilmOrBio},
    {"DajSlikeGlumca", "self", DajSlikeGlumca},
    {"DajSlikeGlumca1", "self", DajSlikeGlumca1},
    {"fake", "self", fake},
    {"cancel", "self", cancel},
    {"__onClose", "self", onClose},
};

}  // namespace

void popup(const py::Call& c, const PersonScreen& screen, long long ms, const char* title, const char* message) {
    hostkit::notice(screen.popup(), ms, tr(c, title), tr(c, message));
}

}  // namespace person

void add_person_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, person::kMethods); }

}  // namespace imdb
