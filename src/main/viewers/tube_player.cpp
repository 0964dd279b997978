// TubePlayer: the host's movie player with its own cancel and stop keys, which close it at
// once; it closes at the end of the stream and has no movie list.
#include "viewers.h"

namespace fm::viewers {

void add_tube_player_methods(py::ClassBuilder& cls) {
    hostkit::add_minimal_player_methods(cls, hostkit::PlayerLeave::closes);
}

}  // namespace fm::viewers
