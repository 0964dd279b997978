"""The host installs _, ngettext and pgettext as builtins for the "enigma2" text domain."""
import builtins
import gettext


def install():
    if getattr(builtins, "_standin_i18n", False):
        return
    tr = gettext.NullTranslations()
    builtins._ = tr.gettext
    builtins.ngettext = tr.ngettext
    builtins.pgettext = tr.pgettext
    builtins._standin_i18n = True
