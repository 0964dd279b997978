# Merge with the built modules installed under another root. The guard: plug-in modules also
# import this file as the plain module ".__init__" (to get _), which has no __path__.
if "__path__" in globals():
    __path__ = __import__("pkgutil").extend_path(__path__, __name__)

import gettext

from Components.Language import language
from Tools.Directories import resolveFilename, SCOPE_PLUGINS

PluginLanguageDomain = "FileManagerZEL"
PluginLanguagePath = "SystemPlugins/FileManagerZEL/locale"


def localeInit():
    gettext.bindtextdomain(PluginLanguageDomain, resolveFilename(SCOPE_PLUGINS, PluginLanguagePath))


def _(txt):
    t = gettext.dgettext(PluginLanguageDomain, txt)
    if t == txt:
        t = gettext.gettext(txt)
    return t


localeInit()
language.addCallback(localeInit)
