"""Switches and measurements of the stand-in host that tests may change.

Kept apart from the host modules so that those read them at call time."""
import os


def _env_int(name, default):
    try:
        return int(os.environ.get(name, default))
    except ValueError:
        return default


class _State:
    def __init__(self):
        self.reset()
        # The desktop size is chosen before the modules are imported (they read it at import).
        self.desktop_width = _env_int("STANDIN_DESKTOP_WIDTH", 1920)
        self.desktop_height = _env_int("STANDIN_DESKTOP_HEIGHT", 1080)

    def reset(self):
        # "pli" (default) or "atv": where the two host families differ, the stand-in follows this.
        self.family = os.environ.get("STANDIN_FAMILY", "pli")
        # Neither host family has eTimer.timeout.connect; a test may switch it on to see the
        # code path of a caller that tries connect first.
        self.timer_connect = False
        self.text_measure = default_text_measure
        self.quit_codes = []          # quitMainloop(code) calls
        self.image_version = os.environ.get("STANDIN_IMAGE_VERSION", "")
        self.box_info = {}


# Default text width: 20 pixels per character, whatever the font.
CHAR_WIDTH = 20


def default_text_measure(text, font_size):
    return CHAR_WIDTH * len(text)


state = _State()
