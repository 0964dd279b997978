"""The name marquee over the selected row (the left pane is at 30,150 and 900 x 800 in the layout)."""
import pytest

from support.file_manager import main_module, move_to, open_screen

FOLDER_50, FOLDER_51 = "d" * 50, "e" * 51
FILE_45, FILE_46 = "f" * 45, "g" * 46


@pytest.fixture
def screen(host, tmp_path, tree):
    entries = {FOLDER_50 + "/": None, FOLDER_51 + "/": None, FILE_45: "x", FILE_46: "x"}
    entries.update({"h%02d" % i + "x" * 50: "x" for i in range(12)})
    tree(tmp_path, entries)
    scr = open_screen(host, str(tmp_path) + "/", str(tmp_path) + "/")
    scr.folder = str(tmp_path) + "/"
    return scr


def anim(scr):
    w = scr["anim"].instance
    return scr["anim"].getText(), (w.position().x(), w.position().y()), w.isVisible()


def select(host, scr, filename):
    move_to(scr["list_left"], filename)
    scr.start_animate(scr["list_left"].getFilename())


@pytest.mark.parametrize("name, is_folder", [(FOLDER_50, True), (FILE_45, False)])
def test_names_up_to_the_limit_do_not_scroll(host, screen, name, is_folder):
    select(host, screen, screen.folder + name + "/" if is_folder else name)
    text, pos, visible = anim(screen)
    assert pos == (-500, -500) and not visible
    host.advance(2)
    assert anim(screen)[2] is False


@pytest.mark.parametrize("name, is_folder, row", [(FOLDER_51, True, 2), (FILE_46, False, 4)])
def test_longer_names_scroll_after_a_pause(host, screen, name, is_folder, row):
    select(host, screen, screen.folder + name + "/" if is_folder else name)
    assert screen["list_left"].getSelectionIndex() == row
    # Laid over the row, showing the bare name (a folder without its path or slash), hidden.
    assert anim(screen) == (name, (30 + 75, row * 80 + 150), False)
    ring = name + " " * 10
    assert screen.anim_text_to_draw == ring and screen.anim_index == 0
    host.advance(0.79)
    assert anim(screen)[2] is False
    host.advance(0.02)
    assert anim(screen) == (ring, (105, row * 80 + 150), True)
    host.advance(0.08)
    assert anim(screen)[0] == ring[1:] + ring[:1]
    host.advance(0.08 * (len(ring) - 2))
    assert screen.anim_index == 0 and anim(screen)[0] == ring[-1:] + ring[:-1]
    host.advance(0.08)
    assert anim(screen)[0] == ring


def test_row_position_wraps_onto_the_page(host, screen):
    move_to(screen["list_left"], "h07" + "x" * 50)
    for _ in range(12 - screen["list_left"].getSelectionIndex()):
        screen["list_left"].down()
    assert screen["list_left"].getSelectionIndex() == 12
    screen.start_animate(screen["list_left"].getFilename())
    assert anim(screen)[1] == (105, 160 + 150)       # 960 mod 800


def test_parent_row_parks_the_label_and_stops_the_timer(host, screen):
    select(host, screen, FILE_46)
    host.advance(1)
    assert anim(screen)[2] is True
    host.press("pageUp")
    assert screen["list_left"].getSelectionIndex() == 0
    assert anim(screen)[1:] == ((-500, -500), False)
    assert not screen.anim_timer.isActive()
    host.advance(1)
    assert anim(screen)[2] is False


def test_moving_during_the_pause_drops_the_old_name(host, screen):
    select(host, screen, FILE_46)
    first_timer = screen.anim_timer
    host.advance(0.5)
    host.press("down")                           # onto the h00 file, also long
    assert not first_timer.isActive() and screen.anim_timer is not first_timer
    host.advance(0.5)                            # the first name's step would be due now
    assert anim(screen)[0] == screen["list_left"].getFilename() and anim(screen)[2] is False
    host.advance(0.31)
    assert anim(screen)[0].startswith("h00") and anim(screen)[2] is True


@pytest.mark.parametrize("connect", [False, True])
def test_timer_signal_or_callback_list(host, screen, connect):
    host.standin.set_timer_connect(connect)
    select(host, screen, FILE_46)
    assert hasattr(screen, "anim_timer_conn") is connect
    assert screen.anim_timer.callback == [screen.animate_text]
    host.advance(0.9)
    assert anim(screen)[2] is True


def test_sleep_animate_drops_the_fraction_of_milliseconds(host, screen):
    move_to(screen["list_left"], FILE_46)
    screen.anim_text_to_draw = FILE_46 + " " * 10
    screen.anim_index = 0
    screen.sleep_animate(0.0999)                 # 99 ms
    host.advance(0.098)
    assert not screen["anim"].instance.isVisible()
    host.advance(0.0015)                         # 99.5 ms: due only when the fraction was dropped
    assert screen["anim"].instance.isVisible()
    assert main_module().ZELmain.sleep_animate.__defaults__ == (1, "")


def test_closing_stops_the_marquee(host, screen):
    select(host, screen, FILE_46)
    host.advance(1)
    assert screen["anim"].instance.isVisible()
    timer = screen.anim_timer
    screen.close()
    host.run_pending()
    assert not timer.isActive()
    host.advance(1)     # no step runs on the closed screen (the test fails on a raising callback)
