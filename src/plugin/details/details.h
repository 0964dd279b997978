// ZELimdbMoiveInfo, the details screen of one film or series: what its three files share (the
// screen and its keys, its loading, its trailer), and a typed view over the state the screen
// keeps in its attributes and items. The method table is in details_screen.cpp. Beside it, the
// two screens it opens: the backdrop viewer and the trailer player of its trailer.
#pragma once
#include "film_values.h"
#include "imdb.h"

#include <string>
#include <utility>

namespace imdb {

// Behaviour of the screens, added to the classes that the module set-up creates (their layout
// attributes are already set when these run); each adds at least the screen's constructor.
void add_details_screen_methods(py::ClassBuilder& cls);   // ZELimdbMoiveInfo(session, 18 film values)
void add_backdrop_screen_methods(py::ClassBuilder& cls);  // ZELimdbMainBackdrop(session, slika)
void add_trailer_player_methods(py::ClassBuilder& cls);   // YouTubePlayer(session, service)

}  // namespace imdb

namespace imdb::details {

// The screen's attributes that more than one of its files writes or reads.
// The trailer's web address that the trailer search found ("" until it finds one).
constexpr const char* kTrailerUrl = "trailer_url";
// The film-database ids of the people the loading found: "mActorID1" to "mActorID4" the four
// actors, "mActorID5" the director; a slot whose lookup failed has no attribute at all. Alone,
// the id of the person chosen with OK, whose role is kChosenRole ("cast" or "crew").
constexpr const char* kPersonId = "mActorID";
constexpr const char* kChosenRole = "Zanimanje";
constexpr int kPeople = 5;  // four actors, then the director

// The backdrop file that the loading fetches and the "Show Fanart" viewer shows.
constexpr const char* kBackdropFile = "/tmp/zelimdb/backdrop_slika.jpg";

// "mActors" followed by the position of a person's name label (1 to 5); the same numbering as
// the ids, and as the picture widgets "mActorsPic<k>".
inline std::string numbered(const char* name, int k) { return name + std::to_string(k); }

// A typed view over the details screen. It holds only the screen: every read goes to the
// screen when it is made.
class DetailsScreen : public hostkit::ScreenView {
public:
    explicit DetailsScreen(py::Ref screen) : ScreenView(std::move(screen), kPopupAttribute) {}

    // The screen's own copies of the film it shows, taken when its layout loads, in attributes
    // named as the module's film values: its keys act on this film even when a later details
    // screen has changed the module's values.
    void keep_film(const py::Call& c) const {
        for (const char* name : {film::kTitle, film::kYear, film::kImdbId, film::kTmdbId, film::kType})
            screen_.set_attr(name, c.global(name));
    }
    py::Ref title() const { return screen_.attr(film::kTitle); }
    py::Ref imdb_id() const { return screen_.attr(film::kImdbId); }
    py::Ref tmdb_id() const { return screen_.attr(film::kTmdbId); }
    py::Ref type() const { return screen_.attr(film::kType); }
    void set_tmdb_id(const py::Ref& id) const { screen_.set_attr(film::kTmdbId, id); }
    // The film text of the copies: title + " (" + year + ")".
    py::Ref film_text() const {
        return join({title(), py::str(" ("), screen_.attr(film::kYear), py::str(")")});
    }

    py::Ref trailer_url() const { return screen_.attr(kTrailerUrl); }
    void set_trailer_url(const py::Ref& address) const { screen_.set_attr(kTrailerUrl, address); }

    // The id found for person k (raises AttributeError when none was found).
    py::Ref person_id(int k) const { return screen_.attr(numbered(kPersonId, k).c_str()); }
    void set_person_id(int k, const py::Ref& id) const { screen_.set_attr(numbered(kPersonId, k).c_str(), id); }
    // The person that OK chose, and the role the person screen opens with.
    void choose_person(int k, const char* role) const {
        screen_.set_attr(kPersonId, person_id(k));
        set_chosen_role(role);
    }
    void set_chosen_role(const char* role) const { screen_.set_attr(kChosenRole, py::str(role)); }
    py::Ref chosen_person() const { return screen_.attr(kPersonId); }
    py::Ref chosen_role() const { return screen_.attr(kChosenRole); }

    // The selection frame: its position (1 to 5) and its row ("down" the film's functions,
    // "up" the people).
    long long position() const { return screen_.attr("indexSelection1").as_long(); }
    void set_position(long long index) const { screen_.set_attr("indexSelection1", py::integer(index)); }
    bool lower_row() const { return screen_.attr("traka") == "down"; }
    bool upper_row() const { return screen_.attr("traka") == "up"; }
    void set_row(const char* row) const { screen_.set_attr("traka", py::str(row)); }

    // A picture widget's picture, loaded from a file.
    void set_picture_file(const std::string& widget, const char* file) const {
        screen_.item(widget).attr("instance").call("setPixmapFromFile", file);
    }
};

// Loading (details_loading.cpp)
py::Ref layoutFinished(py::Call& c);
py::Ref resizePic(py::Call& c);

// Trailer (details_trailer.cpp)
py::Ref ImdbTrailer(py::Call& c);
py::Ref playTrailer(py::Call& c);
py::Ref playTrailer1(py::Call& c);
py::Ref playTrailerWithOldPlayer(py::Call& c);

}  // namespace imdb::details
