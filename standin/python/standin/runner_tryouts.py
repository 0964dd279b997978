"""The runner's way in to the two modules without screens: the subtitle seeker (`service`, as the
subtitles framework calls it) and the translator (`gt.core`, as the network plug-in calls it).

    run.py [--demo-web] --seek TITLE [--year YEAR] [--lang LANGUAGE ...] [--download N [--into DIR]]
    run.py [--demo-web] --translate TEXT [--from LANGUAGE] [--to LANGUAGE]

Each prints the module's call with the values it is given, then what the module answered; the
module's own console lines appear where it writes them. With --demo-web the framework's
subtitle-server client and the translator's address point at the local sample server; without
it they ask the real addresses, and what the module makes of a dead network is printed: the
search's error in one line, the translator's own text given back. The exit status is 0 when
the module was called, 2 for bad input."""
import importlib
import os
import sys
import tempfile

SEEKER_PACKAGE = "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker"
UTILITIES = "Plugins.Extensions.SubtitleFramework.seekers.utilities"
TRANSLATOR = "Plugins.Extensions.DovrikZEL.gt.core"
# The framework hands the seeker up to three languages.
MAX_LANGUAGES = 3
DEMO_HINT = "  (--demo-web answers from a local sample server)"


class TryoutError(Exception):
    """Bad input: one line, exit status 2."""


def add_options(ap):
    seek = ap.add_argument_group(
        "trying the subtitle seeker (module service), without a screen",
        "Searches subtitles as the subtitles framework does and prints what was found; --download\n"
        "then stores one of them and prints its path:\n"
        "  run.py --demo-web --seek \"Harbour of Paper Boats\" --year 2011 --lang en --download 1")
    seek.add_argument("--seek", metavar="TITLE", help="search the subtitles of TITLE")
    seek.add_argument("--year", help="the film's year")
    seek.add_argument("--lang", action="append", metavar="LANGUAGE",
                      help="a language of the subtitles, as a name or a two-letter code (English or en); "
                           "up to three --lang (default English)")
    seek.add_argument("--download", type=int, metavar="N", help="then download the Nth subtitle found (1 is the first)")
    seek.add_argument("--into", metavar="DIR",
                      help="the folder the subtitle goes into (default: a new folder in the temporary folder)")
    tr = ap.add_argument_group("trying the translator (module gt.core), without a screen",
                               "Translates a text as the network plug-in does and prints the answer:\n"
                               "  run.py --demo-web --translate \"Good morning\" --from en --to de")
    tr.add_argument("--translate", metavar="TEXT", help="the text to translate")
    tr.add_argument("--from", dest="source", metavar="LANGUAGE",
                    help="the text's language as a two-letter code (default auto)")
    tr.add_argument("--to", dest="target", metavar="LANGUAGE",
                    help="the language to translate into (default auto)")


def wanted(args):
    return args.seek is not None or args.translate is not None


# Options of each tryout, by their dest: a value other than None belongs to that tryout only.
SEEKER_OPTIONS = {"year": "--year", "lang": "--lang", "download": "--download", "into": "--into"}
TRANSLATOR_OPTIONS = {"source": "--from", "target": "--to"}


def run(args, screen_given):
    """Runs the asked tryout; returns the exit status. `screen_given` tells whether options or
    action lines of a screen were given (--screen, --arg, --left, --right, action lines)."""
    try:
        if args.seek is not None and args.translate is not None:
            raise TryoutError("--seek and --translate: give one of them")
        if screen_given:
            raise TryoutError("--seek and --translate open no screen: they take no --screen, --arg, --left, --right "
                              "or action lines")
        own, other = ("--seek", TRANSLATOR_OPTIONS) if args.seek is not None else ("--translate", SEEKER_OPTIONS)
        for dest, flag in other.items():
            if getattr(args, dest) is not None:
                raise TryoutError("%s does not go with %s" % (flag, own))
        return _seek(args) if args.seek is not None else _translate(args)
    except TryoutError as e:
        print(str(e), file=sys.stderr, flush=True)
        return 2


def _out(text):
    # A text from the command line may hold bytes that are no UTF-8 (kept as surrogates).
    print(text.encode("utf-8", "backslashreplace").decode("utf-8"), flush=True)


def _module(name, what):
    try:
        return importlib.import_module(name)
    except ImportError as e:
        raise TryoutError("the %s did not import: %s (--module-root names where the built modules are)" % (what, e))


def _raised(function, error):
    # The module lets its caller's errors through; the runner shows them in one line.
    _out("  %s raised %s: %s" % (function, type(error).__name__, error))


class _Web:
    """The sample server while a tryout runs, when --demo-web is given."""

    def __init__(self, wanted):
        self.web = None
        if wanted:
            from standin import demo_web
            self.web = demo_web.start()

    def __enter__(self):
        return self.web

    def __exit__(self, *exc):
        if self.web is not None:
            self.web.stop()


# ---------------------------------------------------------------------------------------------
# The seeker
# ---------------------------------------------------------------------------------------------


def _framework_language(given):
    """The framework's name of a language given as a name or a two-letter code."""
    utilities = importlib.import_module(UTILITIES)
    for row in utilities.LANGUAGES:
        if given.lower() in (row[0].lower(), row[1]):
            return row[0]
    raise TryoutError("--lang: unknown language %s (known: %s)"
                      % (given, ", ".join("%s %s" % (row[1], row[0]) for row in utilities.LANGUAGES)))


def _seek(args):
    if args.download is None and args.into is not None:
        raise TryoutError("--into belongs to --download")
    if args.download is not None and args.download < 1:
        raise TryoutError("--download: give 1 or more, not %d" % args.download)
    given = args.lang or ["en"]
    if len(given) > MAX_LANGUAGES:
        raise TryoutError("--lang: at most %d languages" % MAX_LANGUAGES)
    languages = [_framework_language(lang) for lang in given]
    year = args.year or ""
    languages += [""] * (MAX_LANGUAGES - len(languages))
    service = _module(SEEKER_PACKAGE + ".service", "seeker")
    with _Web(args.demo_web) as web:
        if web is not None:
            web.point_seeker(importlib.import_module(SEEKER_PACKAGE + ".util"))
        _out("[search_subtitles] title=%r year=%r lang1=%r lang2=%r lang3=%r"
             % ((args.seek, year) + tuple(languages)))
        try:
            found, _, _ = service.search_subtitles(
                file_original_path="", title=args.seek, tvshow="", year=year, season="", episode="",
                set_temp=False, rar=False, lang1=languages[0], lang2=languages[1], lang3=languages[2], stack=False)
        except Exception as e:
            # The seeker lets the framework client's failure through, as the framework gets it.
            _out("  the search failed: %s: %s" % (type(e).__name__, e))
            if web is None:
                _out(DEMO_HINT)
            return 0
        _print_found(found)
        if args.download is None:
            return 0
        if not isinstance(found, list) or args.download > len(found):
            raise TryoutError("--download %d: the search found %d" % (
                args.download, len(found) if isinstance(found, list) else 0))
        folder = args.into if args.into is not None else tempfile.mkdtemp(prefix="subtitles-")
        _out("[download_subtitles] pos=%d tmp_sub_dir=%r" % (args.download - 1, folder))
        try:
            saved, language, path = service.download_subtitles(found, args.download - 1, False, folder, folder, 0)
        except Exception as e:
            _raised("download_subtitles", e)
            return 0
        if saved:
            _out("  saved: %s (%d bytes), language %r" % (path, os.path.getsize(path), language))
        else:
            _out("  not saved (the seeker's line above says why), language %r" % language)
    return 0


def _print_found(found):
    if not isinstance(found, list):
        _out("  the client answered %r" % (found,))
        return
    _out("  %d found" % len(found) + (":" if found else ""))
    for n, entry in enumerate(found, 1):
        get = getattr(entry, "get", None)
        if get is None:
            _out("  %2d  %r" % (n, entry))
        else:
            _out("  %2d  %-10s %s  %s" % (n, get("language_name", ""), get("filename", ""), get("link", "")))


# ---------------------------------------------------------------------------------------------
# The translator
# ---------------------------------------------------------------------------------------------


def _translate(args):
    source, target = args.source or "auto", args.target or "auto"
    core = _module(TRANSLATOR, "translator")
    with _Web(args.demo_web) as web:
        if web is not None:
            web.point_translator(core)
        _out("[translate] ttx=%r source_lang=%r destination_lang=%r" % (args.translate, source, target))
        try:
            answer = core.translate(args.translate, source, target)
        except Exception as e:
            _raised("translate", e)
            return 0
    _out("\n".join("  " + line for line in answer.split("\n")))
    if answer == args.translate:
        _out("  (the text itself: the translator's answer when the service cannot be reached or its page "
             "holds no translation)")
        if web is None:
            _out(DEMO_HINT)
    return 0
