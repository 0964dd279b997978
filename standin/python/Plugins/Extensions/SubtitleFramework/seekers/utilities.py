"""Helpers of the subtitles framework shared by its seekers: language code conversion."""

# One row per language; the columns are the code kinds that languageTranslate converts between:
# 0 the framework's language name, 1 the two-letter code (ISO 639-1), 2 the three-letter code
# (ISO 639-2/B, what the subtitle server expects).
LANGUAGES = (
    ("English", "en", "eng"),
    ("German", "de", "ger"),
    ("French", "fr", "fre"),
    ("Spanish", "es", "spa"),
    ("Italian", "it", "ita"),
    ("Croatian", "hr", "hrv"),
    ("Serbian", "sr", "scc"),
    ("Bosnian", "bs", "bos"),
    ("Slovenian", "sl", "slv"),
    ("Czech", "cs", "cze"),
    ("Polish", "pl", "pol"),
    ("Dutch", "nl", "dut"),
    ("Portuguese", "pt", "por"),
    ("Russian", "ru", "rus"),
)


def languageTranslate(lang, lang_from, lang_to):
    """The code `lang` of kind `lang_from` as a code of kind `lang_to`; None when unknown."""
    for row in LANGUAGES:
        if row[lang_from] == lang:
            return row[lang_to]
    return None
