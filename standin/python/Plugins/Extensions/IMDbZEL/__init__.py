"""Stand-in of the movie-information plug-in's package: its translation function `_`.

The native module `plugin` merges into this package from the install root."""
__path__ = __import__("pkgutil").extend_path(__path__, __name__)

import gettext

PLUGIN_NAME = "IMDbZEL"


def _(txt):
    """The plug-in's own domain first, then the host's (as the plug-in's package does)."""
    t = gettext.dgettext(PLUGIN_NAME, txt)
    if t == txt:
        t = gettext.gettext(txt)
    return t
