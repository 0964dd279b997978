// The favourites: the favourites file, the favourites screen that lists it, and the "Add to
// Fav" key of the details screen that adds to it.
//
// The favourites file (FAVORITESfile): one film per line, "name=id\n", in the order the films
// were added. The details screen's "Add to Fav" appends to it, the favourites screen lists it
// and removes entries from it. The file is UTF-8; every write replaces it as a whole through a
// temporary file in its folder (keeping its permissions), so a failed write leaves it as it was.
#pragma once
#include "imdb.h"

#include <utility>
#include <vector>

namespace imdb {

// Adds the methods of ZELimdbFavorites(session) to the class the module set-up creates
// (favourites_screen.cpp).
void add_favorites_screen_methods(py::ClassBuilder& cls);

}  // namespace imdb

namespace imdb::favourites {

// ---- the favourites file (favourites_file.cpp) ----------------------------------------------
// One line of the file.
struct Entry {
    py::Ref name;  // the text before the line's last "=", unchanged (ids hold no "=", titles may)
    py::Ref id;    // the text after it, surrounding white space removed
    py::Ref line;  // the line as it stands in the file, its line end included
    bool has_separator = true;  // false: a line without "=", listed with its line end removed
                                // and an empty id, and written back exactly as it was
};

// The file as it is now: its bytes and its lines.
struct Content {
    py::Ref data;
    std::vector<Entry> entries;
};

// Reads and decodes the file; a file that cannot be read or decoded raises (OSError,
// UnicodeDecodeError).
Content read(const py::Ref& path);

// The pair (name, id) that the favourites screen lists for an entry.
py::Ref pair_of(const Entry& entry);

// Creates the file empty when nothing is at its name (an existing file is never touched).
void create_empty(const py::Ref& path);

// Writes the old content byte for byte, then the line name + "=" + id + "\n" (after a line end
// when the old last line has none).
void append_entry(const py::Ref& path, const Content& old, const py::Ref& name, const py::Ref& id);

// Writes the entries: a pair as name + "=" + id + "\n", a line without "=" as it was.
void write_entries(const py::Ref& path, const std::vector<Entry>& entries);

// A failed file action: the console line `prefix` + " " + the error's text, then the host's
// error box with the error's text alone. The screen stays.
void report_failure(const py::Call& c, const py::Ref& session, const char* prefix, const py::Error& e);

// ---- the favourites screen (favourites_screen.cpp) -------------------------------------------
// The list: the attribute holds the rows, a list of (name, id) pairs filled in place, and the
// list widget of the same name shows that very object.
constexpr const char* kList = "favList";

// A typed view over the favourites screen. It holds only the screen: every read goes to the
// screen when it is made.
class FavouritesScreen : public hostkit::ScreenView {
public:
    explicit FavouritesScreen(py::Ref screen) : ScreenView(std::move(screen), kPopupAttribute) {}

    py::Ref rows() const { return screen_.attr(kList); }
    py::Ref list_widget() const { return screen_.item(kList); }
    // The selected (name, id) pair; None when the list is empty.
    py::Ref selected_pair() const { return list_widget().attr("l").call("getCurrentSelection"); }

    // The name of the entry last removed, and the id of the entry last opened.
    py::Ref removed_name() const { return screen_.attr("serviceName"); }
    void set_removed_name(const py::Ref& name) const { screen_.set_attr("serviceName", name); }
    py::Ref opened_id() const { return screen_.attr("movieID"); }
    void set_opened_id(const py::Ref& id) const { screen_.set_attr("movieID", id); }
};

// ---- the details screen's key (favourites_writer.cpp) -----------------------------------------
// "Add to Fav": adds the film on show to the file, or says that the file holds it already.
py::Ref addToFavorites(py::Call& c);

}  // namespace imdb::favourites
