// ZELimdbFavorites, the list of the favourites file: a typed view over the state the screen
// keeps in its attributes and items. The screen itself is in favourites_screen.cpp.
#pragma once
#include "imdb.h"

#include <utility>

namespace imdb::favourites {

// The list: the attribute holds the rows, a list of (name, id) pairs filled in place, and the
// list widget of the same name shows that very object.
constexpr const char* kList = "favList";

// A typed view over the favourites screen. It holds only the screen: every read goes to the
// screen when it is made.
class FavouritesScreen {
public:
    explicit FavouritesScreen(py::Ref screen) : screen_(std::move(screen)) {}
    const py::Ref& screen() const { return screen_; }

    py::Ref popup() const { return popup_of(screen_); }

    py::Ref rows() const { return screen_.attr(kList); }
    py::Ref list_widget() const { return screen_.item(kList); }
    // The selected (name, id) pair; None when the list is empty.
    py::Ref selected_pair() const { return list_widget().attr("l").call("getCurrentSelection"); }

    // The name of the entry last removed, and the id of the entry last opened.
    py::Ref removed_name() const { return screen_.attr("serviceName"); }
    void set_removed_name(const py::Ref& name) const { screen_.set_attr("serviceName", name); }
    py::Ref opened_id() const { return screen_.attr("movieID"); }
    void set_opened_id(const py::Ref& id) const { screen_.set_attr("movieID", id); }

    void set_text(const char* label, const py::Ref& text) const { screen_.item(label).call("setText", text); }

private:
    py::Ref screen_;
};

}  // namespace imdb::favourites
