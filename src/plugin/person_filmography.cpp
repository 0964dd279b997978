// The person screen's keys: green switches between the biography and the filmography (fetched
// anew at every switch to it), yellow shows the person's pictures (fetched at every press), OK
// searches the film last selected in the filmography, exit closes the screen. Each fetch and
// the search first show the pop-up and run from a 20 ms timer, so that the pop-up is drawn
// before the interface waits for the web.
#include "film_database.h"
#include "person_screen.h"

namespace imdb {
namespace person {
namespace {

void set_text(const py::Ref& self, const char* label, const py::Ref& text) { self.item(label).call("setText", text); }

// A heading with the number of rows: "Filmography: 12".
py::Ref counted(const py::Call& c, const char* heading, const py::Ref& rows) {
    return join({tr(c, heading), py::str(": "), py::builtin("str")(py::integer(rows.len()))});
}

// The person's film-database answer at "person/<id>/<what>" + the key; the screen keeps it.
py::Ref fetch(const py::Call& c, const py::Ref& self, const char* what) {
    py::Ref answer =
        tmdb_request(c, join({py::str("person/"), self.attr("personTMDBid"), py::str(what), c.global("apiTMDB")}));
    self.set_attr("data", answer);
    return answer;
}

// The rows of a list emptied in place (its widget shows this very object) and refilled with the
// text form of `field` of each entry, in the order of the answer; the first entry without the
// field ends the filling, keeping the rows before it.
void fill_rows(const py::Ref& rows, const py::Ref& entries, const char* field) {
    py::Ref text = py::builtin("str");
    for (const py::Ref& entry : entries) rows.call("append", text(entry.item(field)));
}

void show_list(const py::Ref& self, const char* shown, const char* hidden) {
    self.item(hidden).call("hide");
    self.item(shown).call("show");
    self.item("fake").call("show");
}

}  // namespace

py::Ref FilmOrBio(py::Call& c) {
    py::Ref self = c[0];
    py::Ref caption = self.item("aGreen").call("getText");
    if (caption == tr(c, "Biography")) {
        set_text(self, "aGreen", tr(c, "Filmography"));
        for (const char* widget : {"actorMovieList", "actorPicList", "fake"}) self.item(widget).call("hide");
        set_text(self, "aExtra", tr(c, "Biography"));
    } else if (caption == tr(c, "Filmography")) {
        set_text(self, "aGreen", tr(c, "Biography"));
        show_list(self, "actorMovieList", "actorPicList");
        set_text(self, "aExtra", tr(c, "Filmography"));
        self.call("dajSvefilmoveOdabranogGlumca");
    }
    return py::None();
}

py::Ref dajSvefilmoveOdabranogGlumca(py::Call& c) {
    py::Ref self = c[0];
    popup(c, self, 1000, "Collecting movies", "Please wait a moment...");
    self.attr("timer").call("start", 20, true);
    return py::None();
}

// The credits of the person's role, one row per entry: a film credited twice (two crew jobs)
// is listed twice. The list widget gets its rows whatever happened, also the ones filled before
// a failure.
py::Ref dajSvefilmoveOdabranogGlumca1(py::Call& c) {
    py::Ref self = c[0];
    py::Ref rows = self.attr("actorMovieList");
    hostkit::ignore_errors([&] {
        rows.call("clear");
        py::Ref credits = fetch(c, self, "/movie_credits?api_key=").item(self.attr("personWHO"));
        py::Ref heading = counted(c, "Filmography", credits);
        fill_rows(rows, credits, "title");
        set_text(self, "aExtra", heading);
    });
    self.item("actorMovieList").call("setList", rows);
    return py::None();
}

py::Ref DajSlikeGlumca(py::Call& c) {
    py::Ref self = c[0];
    show_list(self, "actorPicList", "actorMovieList");
    set_text(self, "aGreen", tr(c, "Biography"));
    set_text(self, "aExtra", tr(c, "Images"));
    popup(c, self, 1000, "Getting images list", "Please wait a moment...");
    self.attr("timer2").call("start", 20, true);
    return py::None();
}

// The paths of the person's pictures; only the one the cursor selects is fetched (the picture
// list's cursor, person_screen.cpp). After a failure the widget keeps what it showed.
py::Ref DajSlikeGlumca1(py::Call& c) {
    py::Ref self = c[0];
    py::Ref rows = self.attr("actorPicList");
    const bool listed = hostkit::ignore_errors([&] {
        rows.call("clear");
        // "?&" as the service has always been asked.
        py::Ref profiles = fetch(c, self, "/images?&api_key=").item("profiles");
        py::Ref heading = counted(c, "Images", profiles);
        fill_rows(rows, profiles, "file_path");
        self.item("actorPicList").call("setList", rows);
        set_text(self, "aExtra", heading);
    });
    if (!listed) set_text(self, "aExtra", tr(c, "Images"));
    return py::None();
}

py::Ref getmovieInfo(py::Call& c) {
    py::Ref self = c[0];
    popup(c, self, 1000, "Searching for IMDb title", "Wait...");
    self.attr("timer3").call("start", 20, true);
    return py::None();
}

// The row last selected in the filmography, in any view, searched as it is shown.
py::Ref getmovieInfo1(py::Call& c) {
    py::Ref self = c[0];
    if (self.attr("actorMovieList").len() == 0) return py::None();
    py::Ref search = c.global("tuplesubstrings");
    search.set_attr("value", self.item("actorMovieList").call("getCurrent"));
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
