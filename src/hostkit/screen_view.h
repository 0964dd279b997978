// The typed view that the modules' screen views build on: the screen itself, its pop-up dialog,
// its labels' texts and its pictures. A module's view of one screen derives from it and adds
// what that screen keeps in its attributes and items.
//
// A view holds only the screen: every read goes to the screen when it is made, so a view is made
// wherever it is needed and always sees the screen's current state.
#pragma once
#include "pyglue.h"

#include <string>
#include <utility>

namespace hostkit {

class ScreenView {
public:
    // `popup_attribute`: the screen attribute that holds the dialog popup() returns.
    ScreenView(py::Ref screen, const char* popup_attribute)
        : screen_(std::move(screen)), popup_attribute_(popup_attribute) {}
    const py::Ref& screen() const { return screen_; }

    py::Ref popup() const { return screen_.attr(popup_attribute_); }

    // A label's text: screen[label].setText(text), screen[label].getText().
    void set_text(const char* label, const py::Ref& text) const { screen_.item(label).call("setText", text); }
    py::Ref text(const char* label) const { return screen_.item(label).call("getText"); }
    // A picture widget's picture: screen[widget].instance.setPixmap(picture).
    void set_picture(const std::string& widget, const py::Ref& picture) const {
        screen_.item(widget).attr("instance").call("setPixmap", picture);
    }

protected:
    py::Ref screen_;  // the views' own accessors read the screen through it

private:
    const char* popup_attribute_;
};

}  // namespace hostkit
