"""The minimal player: the host's movie player with its own cancel and stop keys, closing at the
end of the stream and without a movie list."""
import wave

import pytest


@pytest.fixture
def song(tmp_path):
    path = tmp_path / "song.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\x00\x00" * 800)
    return str(path)


@pytest.fixture
def player(host, fm, song):
    from enigma import eServiceReference
    before = eServiceReference(1, 0, "before")
    host.nav.playService(before)
    p = host.open(fm.TubePlayer, eServiceReference(4097, 0, song))
    assert host.current is p and p.skinName == "MoviePlayer"
    assert host.nav.getCurrentlyPlayingServiceReference().getPath() == song
    p.before = before
    return p


@pytest.mark.parametrize("key", ["cancel", "stop"])
def test_cancel_and_stop_close_at_once(host, player, key):
    host.keys(key)
    assert host.current is not player
    assert host.session.dialog_stack == [] or all(d is not player for d, _ in host.session.dialog_stack)


@pytest.mark.parametrize("paused", [False, True])
def test_end_of_stream_closes_whatever_the_flag(host, player, paused):
    if paused:
        host.keys("pauseService")
    host.standin.end_of_stream(host.session)
    host.run_pending()
    assert host.current is not player


def test_movie_list_key_keeps_playing(host, player, song):
    host.keys("showMovies")
    assert host.current is player
    assert host.nav.getCurrentlyPlayingServiceReference().getPath() == song


def test_pause_stays_the_host_players(host, player):
    host.keys("pauseService")
    assert host.current is player and player.seekstate[3] == "||"
    host.keys("playpauseService")
    assert player.seekstate[3] == ">"


def test_key_map_of_the_player(player):
    actions = player["actions"]
    assert actions.prio == -2
    assert actions.contexts == ["OkCancelActions", "InfobarSeekActions", "MediaPlayerActions", "MovieSelectionActions"]
    assert set(actions.actions) == {"cancel", "stop"}
