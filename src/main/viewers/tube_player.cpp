// TubePlayer: the host's movie player with its own cancel and stop keys; it closes at the end
// of the stream and has no movie list.
#include "viewers.h"
#include "zelmain.h"

namespace fm {

namespace tube_view {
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

}  // namespace
}  // namespace tube_view

void add_tube_player_methods(py::ClassBuilder& cls) {
    cls.def("__init__", "self, session, service", tube_view::init)
        .def("leavePlayer", "self", tube_view::leavePlayer)
        .def("doEofInternal", "self, playing", tube_view::doEofInternal)
        .def("showMovies", "self", tube_view::showMovies);
}

}  // namespace fm
