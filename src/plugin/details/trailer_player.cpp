// YouTubePlayer: the trailer player used when the makers' player package is missing: the host's
// movie player that leaves at once on cancel and stop (through leavePlayerConfirmed), closes
// at the end of the stream and never opens the movie list.
#include "details.h"
#include "hostkit.h"

namespace imdb {

void add_trailer_player_methods(py::ClassBuilder& cls) {
    hostkit::add_minimal_player_methods(cls, hostkit::PlayerLeave::through_confirmed);
}

}  // namespace imdb
