// ZELimdbPerson, the page of one cast or crew member: what its two files share (the screen,
// its layout step and picture cursor in person_screen.cpp; its keys and fetches in
// person_filmography.cpp, whose bodies the method table lists).
#pragma once
#include "imdb.h"

namespace imdb::person {

// Size path of every picture the screen shows, before the picture's own path.
constexpr const char* kPictureSize = "/t/p/h632";

// The screen's message pop-up for `ms` milliseconds, both texts translated.
void popup(const py::Call& c, const py::Ref& self, long long ms, const char* title, const char* message);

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
