"""The picture folder /tmp/zelimdb against another local user who plants a link at its name:
once between its removal and its making, at every making, and as a second user (uid 65534)
racing the details screen's openings. Nothing is ever written through the link; when no folder
of our own can be had, the pictures take their fallbacks and one console line says why. The
scenarios run in one isolated child (support.details_screen), as root of its namespace."""
import os
import signal
import time

import pytest

from support.details_screen import TEMP, checked_result, scenarios

NO_POSTER = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/nocover.jpg"
NO_PERSON = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/defaultuser.png"
# Root's folder that the planted link points to; whatever lands in it was written through the link.
VICTIM = "/tmp/root-pictures"
NOBODY = 65534


@pytest.fixture(scope="module")
def seen(tmp_path_factory):
    return scenarios(__file__, tmp_path_factory)


def film_with_pictures(s):
    s.db.movies["tt0000001"] = {"id": 603, "backdrop_path": "/bd.jpg"}
    s.pics.add("/t/p/w1280/bd.jpg", (400, 200))
    s.pics.add("/t/p/w185/p.jpg", (60, 90))
    for k, name in enumerate(["Ann One", " Bob Two", " Cy Three", " Di Four", "Dora Rector"]):
        s.db.people[name] = {"id": 101 + k, "profile_path": "/p.jpg"}
    return s.pics.add("/poster.jpg", (100, 150))


def fresh_victim():
    if os.path.lexists(TEMP) and not os.path.isdir(TEMP) or os.path.islink(TEMP):
        os.unlink(TEMP)
    os.makedirs(VICTIM, exist_ok=True)
    os.chmod(VICTIM, 0o755)
    for name in os.listdir(VICTIM):
        os.unlink(os.path.join(VICTIM, name))


class PlantingOs:
    """The module's `os` with another user's move between the removal of what was at the
    name and the making of the folder: a link to root's folder put there first, `times` times."""

    def __init__(self, times):
        import os as real
        self.real, self.left = real, times

    def __getattr__(self, name):
        return getattr(self.real, name)

    def _plant(self, path):
        if self.real.fspath(path) == TEMP and self.left > 0:
            self.left -= 1
            self.real.symlink(VICTIM, TEMP)

    def mkdir(self, path, *args, **kwargs):
        self._plant(path)
        return self.real.mkdir(path, *args, **kwargs)

    def makedirs(self, path, *args, **kwargs):
        self._plant(path)
        return self.real.makedirs(path, *args, **kwargs)


def opened_with_planting(s, times):
    cover = film_with_pictures(s)
    fresh_victim()
    s.plugin.os = PlantingOs(times)
    try:
        screen = s.open(mCover=cover)
    finally:
        s.plugin.os = os
    st = os.lstat(TEMP)
    return dict(s.observe(screen), victim=sorted(os.listdir(VICTIM)), link=os.path.islink(TEMP),
                ours=st.st_uid == os.geteuid(), mode=oct(st.st_mode & 0o777))


# ---------------------------------------------------------------------------------- scenarios

def scenario_link_planted_once(s):
    return opened_with_planting(s, 1)


def scenario_link_planted_at_every_making(s):
    return opened_with_planting(s, 1000)


def scenario_a_second_user_races_the_openings(s):
    """uid 65534 plants the link in a loop while the details screen opens 40 times."""
    cover = film_with_pictures(s)
    fresh_victim()
    # /tmp as on a receiver, open to every user and sticky: here the namespace's own overlay.
    tmp_mode = os.stat("/tmp").st_mode & 0o7777
    os.chmod("/tmp", 0o1777)
    parent = os.getpid()
    racer = os.fork()
    if racer == 0:
        try:
            os.setgid(NOBODY)
            os.setuid(NOBODY)
            end = time.monotonic() + 120
            while time.monotonic() < end and os.getppid() == parent:
                try:
                    os.symlink(VICTIM, TEMP)
                except OSError:
                    pass
        finally:
            os._exit(0)
    openings = []
    try:
        for _ in range(40):
            screen = s.open(mCover=cover)
            shown = [p.path if p else None for p in screen["mCover"].instance.pixmaps_set]
            openings.append({"poster": shown[-1], "victim": sorted(os.listdir(VICTIM))})
            screen.close()
            s.host.run_pending()
    finally:
        os.kill(racer, signal.SIGKILL)
        os.waitpid(racer, 0)
        os.chmod("/tmp", tmp_mode)
    return {"openings": openings}


def scenario_a_folder_that_cannot_be_emptied(s):
    """A mount inside the folder: removing it fails (EBUSY), as for another user's folder."""
    import subprocess
    cover = film_with_pictures(s)
    fresh_victim()
    os.makedirs(TEMP + "/held", exist_ok=True)
    subprocess.run(["mount", "--bind", VICTIM, TEMP + "/held"], check=True)
    try:
        screen = s.open(mCover=cover)
        return dict(s.observe(screen), title=screen["mTitle"].getText())
    finally:
        subprocess.run(["umount", TEMP + "/held"], check=True)


# ---------------------------------------------------------------------------------- checks

def test_a_link_planted_once_gives_way_to_a_folder_of_our_own(seen):
    r = checked_result(seen, "link_planted_once", nothing_printed=True)
    assert r["victim"] == [] and not r["link"] and r["ours"] and r["mode"] == "0o700"
    assert r["pictures"]["mCover"][-1]["path"] == TEMP + "/cover.jpg"
    assert sorted(r["folder"]) == ["backdrop_slika.jpg", "cover.jpg"] + ["glumac%d_slika.jpg" % k for k in range(1, 6)]


def test_without_a_folder_of_our_own_every_picture_takes_its_fallback(seen):
    r = checked_result(seen, "link_planted_at_every_making")
    assert r["victim"] == []
    assert [p["path"] for p in r["pictures"]["mCover"]] == [NO_POSTER]
    assert all([p["path"] for p in r["pictures"]["mActorsPic%d" % k]] == [NO_PERSON] for k in range(1, 6))
    assert r["pictures"]["mBackdrop"] == []
    # A person's id is kept only with the picture.
    assert r["ids"] == {}
    [line] = r["printed"]
    assert line.startswith("IMDbZEL - no picture folder of our own at /tmp/zelimdb: ")


def test_a_racing_second_user_never_gets_a_picture_into_roots_folder(seen):
    r = checked_result(seen, "a_second_user_races_the_openings")
    openings = r["openings"]
    assert len(openings) == 40
    assert all(o["victim"] == [] for o in openings)
    # Each opening shows its poster from a folder of our own, or the fallback.
    assert {o["poster"] for o in openings} <= {TEMP + "/cover.jpg", NO_POSTER}
    lines = [l for l in r["printed"] if "no picture folder of our own" in l]
    assert len(lines) == sum(o["poster"] == NO_POSTER for o in openings)


def test_a_folder_that_cannot_be_emptied_leaves_the_loading_going(seen):
    r = checked_result(seen, "a_folder_that_cannot_be_emptied")
    assert "Night Train" in r["title"]
    assert any(l.startswith("IMDbZEL - the picture folder /tmp/zelimdb could not be emptied: ")
               for l in r["printed"])
    # Every picture shows: from a folder of our own, or its fallback.
    assert r["pictures"]["mCover"][-1]["path"] in (TEMP + "/cover.jpg", NO_POSTER)
