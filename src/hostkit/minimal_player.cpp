// The minimal player of the plug-ins: the host's movie player whose leave, end-of-stream and
// movie-list operations are replaced, so that it leaves without asking, closes by itself when
// the stream ends and never opens the host's movie list. The file manager plays music in it,
// the movie information its trailers; the two differ only in how leaving closes the screen.
#include "hostkit.h"

namespace hostkit {

namespace {

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    global_or_import(c, "MoviePlayer", "Screens.InfoBar").attr("__init__")(self, c[1], c[2]);
    self.set_attr("skinName", py::str("MoviePlayer"));
    // Replaces the host player's own map, whose leave action would ask what to do next.
    self.set_item("actions", action_map(c, self,
                                        {"OkCancelActions", "InfobarSeekActions", "MediaPlayerActions",
                                         "MovieSelectionActions"},
                                        {{"cancel", "leavePlayer"}, {"stop", "leavePlayer"}}, -2));
    return py::None();
}

py::Ref close_screen(py::Call& c) {
    c[0].call("close");
    return py::None();
}

py::Ref leave_through_confirmed(py::Call& c) {
    c[0].call("leavePlayerConfirmed");
    return py::None();
}

py::Ref do_nothing(py::Call&) { return py::None(); }

// The classes' methods in the order they define them. The host calls doEofInternal at the end
// of the stream; whether it was still playing does not matter here.
const MethodRow kClosingLeave[] = {
    {"__init__", "self, session, service", init},
    {"leavePlayer", "self", close_screen},
    {"doEofInternal", "self, playing", close_screen},
    {"showMovies", "self", do_nothing},
};
const MethodRow kConfirmedLeave[] = {
    {"__init__", "self, session, service", init},
    {"leavePlayer", "self", leave_through_confirmed},
    {"leavePlayerConfirmed", "self", close_screen},
    {"doEofInternal", "self, playing", close_screen},
    {"showMovies", "self", do_nothing},
};

}  // namespace

void add_minimal_player_methods(py::ClassBuilder& cls, PlayerLeave leave) {
    if (leave == PlayerLeave::closes)
        add_methods(cls, kClosingLeave);
    else
        add_methods(cls, kConfirmedLeave);
}

}  // namespace hostkit
