// The person screen's keys: green switches between the biography and the filmography (fetched
// anew at every switch to it), yellow shows the person's pictures (fetched at every press), OK
// searches the film last selected in the filmography, exit closes the screen. Each fetch and
// the search first show the pop-up and run from a timer just after, so that the pop-up is drawn
// before the interface waits for the web.
#include "person.h"
#include "pictures/pictures.h"

namespace imdb {
namespace person {
namespace {

// A heading with the number of rows: "Filmography: 12".
py::Ref counted(const py::Call& c, const char* heading, const py::Ref& rows) {
    return join({tr(c, heading), py::str(": "), py::builtin("str")(py::integer(rows.len()))});
}

// The person's film-database answer at "person/<id>/<what>" + the key; the screen keeps it.
// One step of the screen, so it has a time budget of its own.
py::Ref fetch(const py::Call& c, const PersonScreen& screen, const char* what) {
    py::Ref answer =
        tmdb_request(c, TimeBudget(c), join({py::str("person/"), screen.person_id(), py::str(what), c.global("apiTMDB")}));
    screen.set_record(answer);
    return answer;
}

// The rows of a list emptied in place (its widget shows this very object) and refilled with the
// text form of `field` of each entry, in the order of the answer; the first entry without the
// field ends the filling, keeping the rows before it.
void fill_rows(const py::Ref& rows, const py::Ref& entries, const char* field) {
    py::Ref text = py::builtin("str");
    for (const py::Ref& entry : entries) rows.call("append", text(entry.item(field)));
}

void show_list(const PersonScreen& screen, const char* shown, const char* hidden) {
    screen.list_widget(hidden).call("hide");
    screen.list_widget(shown).call("show");
    screen.screen().item("fake").call("show");
}

}  // namespace

py::Ref FilmOrBio(py::Call& c) {
    py::Ref self = c[0];
    const PersonScreen screen(self);
    py::Ref caption = screen.text("aGreen");
    if (caption == tr(c, "Biography")) {
        screen.set_text("aGreen", tr(c, "Filmography"));
        for (const char* widget : {kMovieList, kPictureList, "fake"}) self.item(widget).call("hide");
        screen.set_text("aExtra", tr(c, "Biography"));
    } else if (caption == tr(c, "Filmography")) {
        screen.set_text("aGreen", tr(c, "Biography"));
        show_list(screen, kMovieList, kPictureList);
        screen.set_text("aExtra", tr(c, "Filmography"));
        self.call("dajSvefilmoveOdabranogGlumca");
    }
    return py::None();
}

py::Ref dajSvefilmoveOdabranogGlumca(py::Call& c) {
    popup(c, PersonScreen(c[0]), kShortNoticeMs, "Collecting movies", "Please wait a moment...");
    hostkit::start_after_paint(c[0].attr("timer"));
    return py::None();
}

// The credits of the person's role, one row per entry: a film credited twice (two crew jobs)
// is listed twice. The list widget gets its rows whatever happened, also the ones filled before
// a failure.
py::Ref dajSvefilmoveOdabranogGlumca1(py::Call& c) {
    const PersonScreen screen(c[0]);
    py::Ref rows = screen.rows(kMovieList);
    hostkit::ignore_errors([&] {
        rows.call("clear");
        py::Ref credits = fetch(c, screen, "/movie_credits?api_key=").item(screen.role());
        py::Ref heading = counted(c, "Filmography", credits);
        fill_rows(rows, credits, "title");
        screen.set_text("aExtra", heading);
    });
    screen.list_widget(kMovieList).call("setList", rows);
    return py::None();
}

py::Ref DajSlikeGlumca(py::Call& c) {
    const PersonScreen screen(c[0]);
    show_list(screen, kPictureList, kMovieList);
    screen.set_text("aGreen", tr(c, "Biography"));
    screen.set_text("aExtra", tr(c, "Images"));
    popup(c, screen, kShortNoticeMs, "Getting images list", "Please wait a moment...");
    hostkit::start_after_paint(c[0].attr("timer2"));
    return py::None();
}

// The paths of the person's pictures; only the one the cursor selects is fetched (the picture
// list's cursor, person_screen.cpp). After a failure the widget keeps what it showed.
py::Ref DajSlikeGlumca1(py::Call& c) {
    const PersonScreen screen(c[0]);
    py::Ref rows = screen.rows(kPictureList);
    const bool listed = hostkit::ignore_errors([&] {
        rows.call("clear");
        // "?&" as the service has always been asked.
        py::Ref profiles = fetch(c, screen, "/images?&api_key=").item("profiles");
        py::Ref heading = counted(c, "Images", profiles);
        fill_rows(rows, profiles, "file_path");
        screen.list_widget(kPictureList).call("setList", rows);
        screen.set_text("aExtra", heading);
    });
    if (!listed) screen.set_text("aExtra", tr(c, "Images"));
    return py::None();
}

py::Ref getmovieInfo(py::Call& c) {
    popup(c, PersonScreen(c[0]), kShortNoticeMs, "Searching for IMDb title", "Wait...");
    hostkit::start_after_paint(c[0].attr("timer3"));
    return py::None();
}

// The row last selected in the filmography, in any view, searched as it is shown.
py::Ref getmovieInfo1(py::Call& c) {
    py::Ref self = c[0];
    const PersonScreen screen(self);
    if (screen.rows(kMovieList).len() == 0) return py::None();
    py::Ref search = c.global("tuplesubstrings");
    search.set_attr("value", screen.list_widget(kMovieList).call("getCurrent"));
    if (search.attr("value") != "")
        self.attr("session").call("openWithCallback", self.attr("fake"), c.global("ZELimdbConfirmMovie"));
    return py::None();
}

py::Ref fake(py::Call&) { return py::None(); }

// Closing runs the screen's clean-up (its timers and pop-up, person_screen.cpp).
py::Ref cancel(py::Call& c) {
    c[0].call("close");
    return py::None();
}

}  // namespace person
}  // namespace imdb
