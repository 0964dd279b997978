// ZELimdbMoiveInfo: the details screen of one film or series. Its layout step fills it
// (details_loading.cpp); here are the screen itself, the selection frame that the arrow keys
// move over two rows of five positions, and what OK, info, exit and "leavePlayer" do. The lower
// row holds the film's functions, the upper row the four actors and the director.
#include "details.h"
#include "favourites/favourites.h"
#include "search/search.h"

namespace imdb {
namespace details {
namespace {

// Left edge of the selection frame at positions 1 to 5, and its two rows.
constexpr long long kFrameX[] = {638, 886, 1138, 1391, 1640};
constexpr long long kFrameWidth = 225;
constexpr long long kLowerY = 882, kLowerHeight = 101;
constexpr long long kUpperY = 398, kUpperHeight = 76;

// The film's labels, each named as the film value it shows, then the people's names.
const char* const kFilmLabels[] = {film::kPlot,     film::kTitle,   film::kDirector,  film::kWriter,  film::kRating,
                                   film::kGenre,    film::kCountry, film::kRuntime,   film::kYear,    film::kStudio,
                                   film::kReleased, film::kRated,   film::kMetascore, film::kActors,  "mActors1",
                                   "mActors2",      "mActors3",     "mActors4",       "mActors5"};
const char* const kPictures[] = {"mActorsPic1", "mActorsPic2", "mActorsPic3", "mActorsPic4", "mActorsPic5",
                                 "mBackdrop"};
const char* const kCaptions[] = {"mTrailer", "mInfo", "mExtra", "mFavorites", "mFanart", "description"};

void popup(const py::Call& c, const DetailsScreen& screen, long long ms, const py::Ref& title, const char* message,
           const char* icon = "information") {
    hostkit::notice(screen.popup(), ms, title, tr(c, message), icon);
}

py::Ref init(py::Call& c) {
    py::Ref self = c[0], session = c[1];
    c.global("Screen").attr("__init__")(self, session);
    self.set_attr("skinName", py::str("ZELimdbMoiveInfo"));
    self.set_item("shortcuts",
                  hostkit::action_map(c, self,
                                      {"WizardActions", "SetupActions", "ColorActions", "DirectionActions",
                                       "MoviePlayerActions"},
                                      {{"ok", "keyOK"},
                                       {"cancel", "close1"},
                                       {"info", "credit"},
                                       {"leavePlayer", "close"},
                                       {"left", "key_left"},
                                       {"right", "key_right"},
                                       {"up", "key_up"},
                                       {"down", "key_down"}},
                                      -1));
    py::Ref Label = c.global("Label"), Pixmap = c.global("Pixmap");
    for (const char* key : kFilmLabels) self.set_item(key, Label(""));
    for (const char* key : kPictures) self.set_item(key, Pixmap());
    for (const char* key : kCaptions) self.set_item(key, Label(""));
    self.set_item(film::kCover, Pixmap());  // the poster

    make_popup(c, self, session);
    py::Ref eTimer = c.global("eTimer");
    self.set_attr("timer", eTimer());
    self.attr("timer").attr("callback").call("append", self.attr("otvoriActorInfo"));
    self.set_attr("timer1", eTimer());
    self.attr("timer1").attr("callback").call("append", self.attr("playTrailer1"));
    const DetailsScreen screen(self);
    screen.set_trailer_url(py::str(""));

    self.set_item("selectionMark", Label(""));
    screen.set_position(2);
    screen.set_row("down");
    self.attr("onLayoutFinish").call("append", self.attr("layoutFinished"));
    self.attr("onClose").call("append", self.attr(py::mangle("ZELimdbMoiveInfo", "__onClose")));
    return py::None();
}

// Nothing of the screen runs once it has gone: its timers stop, and its pop-up (a dialog the
// screen instantiated, so the screen's to delete) goes with it, also the trailer search's,
// which has no duration of its own.
py::Ref onClose(py::Call& c) {
    py::Ref self = c[0];
    for (const char* timer : {"timer", "timer1"}) self.attr(timer).call("stop");
    delete_popup(self);
    return py::None();
}

py::Ref frame(py::Call& c) {
    py::Ref self = c[0];
    const DetailsScreen screen(self);
    py::Ref mark = self.item("selectionMark").attr("instance");
    const long long index = screen.position();
    const bool known = index >= 1 && index <= 5;
    if (screen.lower_row()) {
        self.item("description").call("setText", tr(c, "Press up/ok for actor Info"));
        mark.call("resize", c.global("eSize")(kFrameWidth, kLowerHeight));
        if (known) mark.call("move", c.global("ePoint")(kFrameX[index - 1], kLowerY));
    } else if (screen.upper_row()) {
        mark.call("resize", c.global("eSize")(kFrameWidth, kUpperHeight));
        if (known) mark.call("move", c.global("ePoint")(kFrameX[index - 1], kUpperY));
        self.item("description").call("setText", tr(c, "Press down/ok for movie Info"));
    }
    return py::None();
}

py::Ref key_right(py::Call& c) {
    const DetailsScreen screen(c[0]);
    if (screen.position() == 5) return py::None();
    screen.set_position(screen.position() + 1);
    c[0].call("frame");
    return py::None();
}

py::Ref key_left(py::Call& c) {
    const DetailsScreen screen(c[0]);
    if (screen.position() == 1) return py::None();
    screen.set_position(screen.position() - 1);
    c[0].call("frame");
    return py::None();
}

py::Ref key_up(py::Call& c) {
    DetailsScreen(c[0]).set_row("up");
    c[0].call("frame");
    return py::None();
}

py::Ref key_down(py::Call& c) {
    DetailsScreen(c[0]).set_row("down");
    c[0].call("frame");
    return py::None();
}

// OK on the lower row: the film's functions, on the screen's own copy of the film.
void film_function(const py::Call& c, const DetailsScreen& screen, long long index) {
    const py::Ref& self = screen.screen();
    py::Ref session = self.attr("session");
    switch (index) {
        case 1:
            session.call("open", c.global("ZELimdbExtraInfo"), screen.tmdb_id(), screen.type());
            break;
        case 2: self.call("playTrailer"); break;
        case 3: self.call("openBackdrop"); break;
        case 4: self.call("addToFavorites"); break;
        case 5: {
            py::Ref similar = py::from_import(c.globals(), "jos", {"ZELimdbJos"}, 1)[0];
            session.call("open", similar, screen.tmdb_id(), screen.title(), screen.type());
            break;
        }
        default: break;
    }
}

// OK on the upper row: the person of the position, when the loading found one. A slot whose
// lookup failed has no id attribute at all.
void person(const py::Call& c, const DetailsScreen& screen, long long index) {
    const bool director = index == kPeople;
    try {
        if (index < 1 || index > kPeople) return;
        screen.choose_person(static_cast<int>(index), director ? "crew" : "cast");
        popup(c, screen, kShortNoticeMs, tr(c, director ? "Parsing director data" : "Parsing actor data"),
              "Please wait a moment...");
        hostkit::start_after_paint(screen.screen().attr("timer"));
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::AttributeError)) throw;
        popup(c, screen, 2000, tr(c, director ? "Director info" : "Actor info"),
              director ? "Sorry, no info for this director." : "Sorry, no info for this actor.");
    }
}

py::Ref keyOK(py::Call& c) {
    const DetailsScreen screen(c[0]);
    screen.set_chosen_role("");
    if (screen.lower_row())
        film_function(c, screen, screen.position());
    else if (screen.upper_row())
        person(c, screen, screen.position());
    return py::None();
}

py::Ref otvoriActorInfo(py::Call& c) {
    const DetailsScreen screen(c[0]);
    screen.screen().attr("session").call("open", c.global("ZELimdbPerson"), screen.chosen_person(),
                                         screen.chosen_role());
    return py::None();
}

py::Ref credit(py::Call& c) {
    // Product name, version and credit are shown as they are.
    hostkit::notice(popup_of(c[0]), 3000, py::str("IMDb-ZEL v.") + c.global("version"),
                    py::str("ZEL team for Nivra"));
    return py::None();
}

py::Ref close1(py::Call& c) {
    py::Ref popup = popup_of(c[0]);
    if (popup.attr("Shown").truthy())
        popup.call("stop");
    else
        c[0].call("close");
    return py::None();
}

py::Ref searchIMDB(py::Call& c) {
    hostkit::open_keyboard(c, c[0], "searchReturn", join({tr(c, "IMDb Title Search"), py::str(":")}),
                           c.global("tuplesubstrings").attr("value"));
    return py::None();
}

py::Ref fake(py::Call&) { return py::None(); }

// The viewer is opened whether or not the loading could fetch a backdrop: it handles a missing
// file itself.
py::Ref openBackdrop(py::Call& c) {
    c[0].attr("session").call("open", c.global("ZELimdbMainBackdrop"), kBackdropFile);
    return py::None();
}

const hostkit::MethodRow kMethods[] = {
    {"__init__",
     "self, session, title, cover, plot, director, writer, rating, glasova, genre, country, runtime, year, studio, "
     "released, rated, metascore, actors, imdbID, mType",
     init},
    {"frame", "self", frame},
    {"key_right", "self", key_right},
    {"key_left", "self", key_left},
    {"key_up", "self", key_up},
    {"key_down", "self", key_down},
    {"keyOK", "self", keyOK},
    {"otvoriActorInfo", "self", otvoriActorInfo},
    {"credit", "self", credit},
    {"close1", "self", close1},
    {"searchIMDB", "self", searchIMDB},
    {"searchReturn", "self, name", search_typed_title},
    {"fake", "self", fake},
    {"openBackdrop", "self", openBackdrop},
    {"layoutFinished", "self", layoutFinished},
    {"resizePic", "self, pic, w, h", resizePic},
    {"ImdbTrailer", "self", ImdbTrailer},
    {"playTrailer", "self", playTrailer},
    {"playTrailer1", "self", playTrailer1},
    {"playTrailerWithOldPlayer", "self", playTrailerWithOldPlayer},
    {"addToFavorites", "self", favourites::addToFavorites},
    {"__onClose", "self", onClose},
};

}  // namespace
}  // namespace details

void add_details_screen_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, details::kMethods); }

}  // namespace imdb
