"""The trailer player used without the makers' player package: the host's movie player that
leaves at once on cancel and stop, closes at the end of the stream and ignores the movie-list
request; the screen below it is shown again and the service that ran before plays again."""
import importlib
from types import SimpleNamespace

import pytest

from support.recorders import recorder

TRAILER = "http://127.0.0.1:9/trailer.mp4"


@pytest.fixture
def plugin(host):
    return importlib.import_module("Plugins.Extensions.IMDbZEL.plugin")


@pytest.fixture
def trailer(host, plugin):
    """The trailer playing in YouTubePlayer above a stand-in of the details screen (kept beside
    the player: closing empties the player's attributes)."""
    from enigma import eServiceReference
    before = eServiceReference(1, 0, "before")
    host.nav.playService(before)
    details = host.open(recorder("ZELimdbMoiveInfo"))
    ref = eServiceReference(4097, 0, TRAILER)
    ref.setName("Film (2020) - Trailer")
    player = host.open(plugin.YouTubePlayer, ref)
    assert host.current is player and player.skinName == "MoviePlayer"
    playing = host.nav.getCurrentlyPlayingServiceReference()
    assert (playing.getPath(), playing.getName()) == (TRAILER, "Film (2020) - Trailer")
    return SimpleNamespace(player=player, details=details, before=before)


def stream_ends(host, paused):
    if paused:
        host.keys("pauseService")
    host.standin.end_of_stream(host.session)
    host.run_pending()


@pytest.mark.parametrize("leave", [
    lambda host: host.keys("cancel"),
    lambda host: host.keys("stop"),
    lambda host: stream_ends(host, paused=False),
    lambda host: stream_ends(host, paused=True),   # the host's flag does not matter
], ids=["cancel", "stop", "end of stream", "end of stream while paused"])
def test_player_closes_at_once_and_the_details_come_back(host, trailer, leave):
    leave(host)
    assert host.overlays() == []  # nothing was asked
    assert host.current is trailer.details
    assert host.nav.getCurrentlyPlayingServiceReference() == trailer.before


def test_leaving_goes_through_leave_player_confirmed(host, trailer):
    calls = []
    trailer.player.leavePlayerConfirmed = lambda: calls.append("confirmed")
    host.keys("cancel")
    assert calls == ["confirmed"] and host.current is trailer.player


def test_movie_list_request_keeps_playing(host, trailer):
    host.keys("showMovies")
    assert host.current is trailer.player
    assert host.nav.getCurrentlyPlayingServiceReference().getPath() == TRAILER


def test_key_map_of_the_player(trailer):
    actions = trailer.player["actions"]
    assert actions.prio == -2
    assert actions.contexts == ["OkCancelActions", "InfobarSeekActions", "MediaPlayerActions", "MovieSelectionActions"]
    assert set(actions.actions) == {"cancel", "stop"}
