// TubePlayer: the host's movie player with its own cancel and stop keys; it closes at the end
// of the stream and has no movie list.
#include "viewers.h"

namespace fm::viewers {

namespace {

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    global_or_import(c, "MoviePlayer", "Screens.InfoBar").attr("__init__")(self, c[1], c[2]);
    self.set_attr("skinName", py::str("MoviePlayer"));
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"OkCancelActions", "InfobarSeekActions", "MediaPlayerActions",
                                                  "MovieSelectionActions"},
                                                 {{"cancel", "leavePlayer"}, {"stop", "leavePlayer"}}, -2));
    return py::None();
}

py::Ref leavePlayer(py::Call& c) {
    c[0].call("close");
    return py::None();
}

// The host calls it at the end of the stream; its flag does not matter here.
py::Ref doEofInternal(py::Call& c) {
    c[0].call("close");
    return py::None();
}

py::Ref showMovies(py::Call&) { return py::None(); }

// The class's methods in the order the class defines them.
const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, service", init},
    {"leavePlayer", "self", leavePlayer},
    {"doEofInternal", "self, playing", doEofInternal},
    {"showMovies", "self", showMovies},
};

}  // namespace

void add_tube_player_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace fm::viewers
