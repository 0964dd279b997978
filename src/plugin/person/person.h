// ZELimdbPerson, the page of one cast or crew member: what its two files share (the screen,
// its layout step and picture cursor in person_screen.cpp; its keys and fetches in
// person_filmography.cpp, whose bodies the method table lists).
#pragma once
#include "imdb.h"

#include <utility>

namespace imdb {

// Adds the screen's methods, its constructor ZELimdbPerson(session, tmdbID, who) among them,
// to the class the module set-up creates (person_screen.cpp).
void add_person_screen_methods(py::ClassBuilder& cls);

}  // namespace imdb

namespace imdb::person {

// Size path of every picture the screen shows, before the picture's own path.
constexpr const char* kPictureSize = "/t/p/h632";

// The two lists: each is an attribute (the rows, a list the fetches fill in place) and the
// list widget of the same name that shows that very object.
constexpr const char* kMovieList = "actorMovieList";   // the filmography's titles
constexpr const char* kPictureList = "actorPicList";   // the paths of the person's pictures

// A typed view over the person screen. It holds only the screen: every read goes to the
// screen when it is made.
class PersonScreen : public hostkit::ScreenView {
public:
    explicit PersonScreen(py::Ref screen) : ScreenView(std::move(screen), kPopupAttribute) {}

    // The person's film-database id and role ("cast" or "crew"), as the screen was opened.
    py::Ref person_id() const { return screen_.attr("personTMDBid"); }
    py::Ref role() const { return screen_.attr("personWHO"); }
    void set_person(const py::Ref& id, const py::Ref& role) const {
        screen_.set_attr("personTMDBid", id);
        screen_.set_attr("personWHO", role);
    }
    // The film database's last answer about the person (absent until one came).
    py::Ref record() const { return screen_.attr("data"); }
    void set_record(const py::Ref& answer) const { screen_.set_attr("data", answer); }

    // A list's rows (kMovieList, kPictureList) and its widget.
    py::Ref rows(const char* list) const { return screen_.attr(list); }
    py::Ref list_widget(const char* list) const { return screen_.item(list); }

    // The photo area.
    py::Ref photo() const { return screen_.item("aCover").attr("instance"); }
};

// The screen's message pop-up for `ms` milliseconds, both texts translated.
void popup(const py::Call& c, const PersonScreen& screen, long long ms, const char* title, const char* message);

// The keys, the timers' slow steps and the film choice (person_filmography.cpp).
py::Ref dajSvefilmoveOdabranogGlumca(py::Call& c);
py::Ref dajSvefilmoveOdabranogGlumca1(py::Call& c);
py::Ref getmovieInfo(py::Call& c);
py::Ref getmovieInfo1(py::Call& c);
py::Ref FilmOrBio(py::Call& c);
py::Ref DajSlikeGlumca(py::Call& c);
py::Ref DajSlikeGlumca1(py::Call& c);
py::Ref fake(py::Call& c);
py::Ref cancel(py::Call& c);

}  // namespace imdb::person
