"""The screens of the four modules that the runner opens, with the constructor arguments each
takes and a sample value for each, so that every one opens as it is: `--arg NAME=VALUE` gives
another value (a path for a file, a service reference for a player)."""
import importlib
import os

FM = "Plugins.SystemPlugins.FileManagerZEL.main"
IMDB = "Plugins.Extensions.IMDbZEL.plugin"
STANDIN = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(os.path.dirname(STANDIN))
SAMPLE_TEXT = os.path.join(REPO, "README.md")
SAMPLE_PICTURE = os.path.join(STANDIN, "Plugins", "Extensions", "IMDbZEL", "skin", "images", "nocover.jpg")
SAMPLE_MOVIE = "/media/hdd/movie/sample.ts"
# A TV service, played for the guide with a few sample events of its own.
SAMPLE_SERVICE = "1:0:19:283D:3FB:1:C00000:0:0:0:"
SAMPLE_EVENTS = ("Night Train", "The News", "Casablanca (1942)")

# A film as the title search hands it to the details screen: the screen's arguments, and the
# module values of the same names that the hand-off sets beside them.
SAMPLE_FILM = (
    ("mTitle", "Night Train"), ("mCover", "N/A"), ("mPlot", "A train crosses the night."),
    ("mDirector", "Dora Rector"), ("mWriter", "W. Riter"), ("mRating", "7.5"), ("mVotes", "1,234"),
    ("mGenre", "Drama"), ("mCountry", "HR"), ("mRuntime", "99 min"), ("mYear", "1998"), ("mStudio", "Studio"),
    ("mReleased", "1998-05-01"), ("mRated", "PG"), ("mMetascore", "70"),
    ("mActors", "Ann One, Bob Two, Cy Three, Di Four"), ("imdbID", "tt0000001"), ("mType", "movie"))


def _movie_reference(path):
    from enigma import eServiceReference
    ref = eServiceReference(4097, 0, path)
    ref.setName(os.path.basename(path))
    return ref


def _playing_service(ref_text):
    """The service reference played now, with sample events in its guide."""
    import standin
    from enigma import eEPGCache, eServiceEvent, eServiceReference
    ref = eServiceReference(ref_text)
    ref.setName("Sample TV")
    if ref_text == SAMPLE_SERVICE:
        eEPGCache.getInstance().setEvents(ref, [eServiceEvent(n, eventId=i + 1) for i, n in enumerate(SAMPLE_EVENTS)])
    standin.session.nav.playService(ref)
    standin.run_pending()
    return standin.session.nav.getCurrentlyPlayingServiceReference()


def _module_value(name):
    """An argument that the screen reads from its module: set as the module's value."""
    def convert(value, module):
        setattr(module, name, value)
        return value
    return convert


def _search_text(value, module):
    module.tuplesubstrings.value = value
    return value


class Spec:
    """A screen's constructor arguments ((name, sample, convert or None), in order) and its
    settings: values set on the module before it opens ((name, sample, fn(value, module)))."""

    def __init__(self, args=(), settings=()):
        self.args, self.settings = tuple(args), tuple(settings)

    def names(self):
        return [p[0] for p in self.args + self.settings]


SCREENS = {
    FM + ":ZELmain": Spec(),
    FM + ":ZELPreviewTextFile": Spec([("filename", SAMPLE_TEXT, None)]),
    FM + ":ZELPreviewImageFile": Spec([("filename", SAMPLE_PICTURE, None)]),
    FM + ":ZELMediaInfo": Spec([("movie_path_filename", SAMPLE_PICTURE, None)]),
    FM + ":TubePlayer": Spec([("service", SAMPLE_MOVIE, _movie_reference)]),
    IMDB + ":ZELimdbMain": Spec([("service", SAMPLE_SERVICE, _playing_service)]),
    IMDB + ":ZELimdbMainBackdrop": Spec([("slika", SAMPLE_PICTURE, None)]),
    IMDB + ":ZELimdbAutoStart": Spec([("naslov", "Casablanca", None)]),
    IMDB + ":ZELimdbConfirmMovie": Spec([("imdbTT", "", None), ("naslov", "Confirm IMDb title", None)],
                                        [("search", "Casablanca", _search_text)]),
    IMDB + ":ZELimdbMoiveInfo": Spec([(n, v, None) for n, v in SAMPLE_FILM],
                                     [(n, v, _module_value(n)) for n, v in SAMPLE_FILM]),
    IMDB + ":ZELimdbPerson": Spec([("tmdbID", "1", None), ("who", "Sample Person", None)]),
    IMDB + ":ZELimdbFavorites": Spec(),
    IMDB + ":YouTubePlayer": Spec([("service", SAMPLE_MOVIE, _movie_reference)]),
}


# The host's fixed folders that a module's screens write, each with what needs it: the runner
# lays a private folder over them (standin.private_paths) so that the machine's own stay as
# they are.
FIXED_FOLDERS = {IMDB: [("/etc/enigma2", "favourites (\"Add to Fav\" and the favourites list)")]}
# The folder the movie screens make and remove themselves for their pictures; one that a run
# made is removed when the runner ends.
PICTURES_FOLDER = "/tmp/zelimdb"


def fixed_folders(name):
    """[(folder, feature)] of the screen `name` ("module:class")."""
    return FIXED_FOLDERS.get(name.partition(":")[0], [])


# The built modules, and the root the runner looks for them in (set by the runner).
BUILT = {FM, IMDB, "Plugins.Extensions.DovrikZEL.gt.core",
         "Plugins.Extensions.SubtitleFramework.seekers.ZELseeker.service"}
BUILT_ROOT = [None]


class ScreenError(Exception):
    """A screen name or argument the runner cannot use (one line for the user)."""


def find(name):
    """The screen class named "module:class"."""
    module, sep, cls = name.partition(":")
    if not sep or not module or not cls:
        raise ScreenError("no such screen: %s (give MODULE:CLASS, e.g. %s:ZELmain; --screens lists them)" % (name, FM))
    try:
        mod = importlib.import_module(module)
    except ModuleNotFoundError as e:
        if e.name == module and module in BUILT:
            raise ScreenError("the module %s is not built under %s: run the README's build command first"
                              % (module, BUILT_ROOT[0] or "the module root"))
        if e.name and (module == e.name or module.startswith(e.name + ".")):
            raise ScreenError("no such screen: %s (no module %s; --screens lists them)" % (name, module))
        raise ScreenError("cannot load %s: %s" % (module, e))
    screen = getattr(mod, cls, None)
    if not isinstance(screen, type):
        raise ScreenError("no such screen: %s (%s has no screen class %s; --screens lists them)" % (name, module, cls))
    return screen


def arguments(name, given):
    """The constructor arguments (after the session) of the screen `name`: the samples, with
    the values in `given` ({argument name: text}) in their place. Sets the screen's module
    values on the way."""
    entry = SCREENS.get(name)
    if entry is None:
        return [], dict(given)
    for key in given:
        if key not in entry.names():
            raise ScreenError("%s takes no argument %s (it takes %s)"
                              % (name.partition(":")[2], key, ", ".join(entry.names()) or "none"))
    module = importlib.import_module(name.partition(":")[0])
    for pname, sample, apply in entry.settings:
        apply(given.get(pname, sample), module)
    values = []
    for pname, sample, convert in entry.args:
        value = given.get(pname, sample)
        values.append(convert(value) if convert else value)
    return values, {}


def listing(command):
    """One line a screen: the runner's command (the words `command`) that opens it with every
    argument at its sample value, quoted for a shell, so that a line can be pasted as it is."""
    import shlex
    lines = []
    for name, entry in SCREENS.items():
        words = list(command) + ["--screen", name]
        given = {}
        for arg_name, sample, _ in entry.args + entry.settings:
            # A module value of an argument's name takes the argument's value (the details screen).
            given.setdefault(arg_name, sample)
        for arg_name, sample in given.items():
            words += ["--arg", "%s=%s" % (arg_name, sample)]
        lines.append(" ".join(shlex.quote(w) for w in words))
    return "\n".join(lines)
