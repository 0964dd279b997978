"""Stand-in of the plug-in's film-record module: `Movie(id=...)` answers from fixture data.

Tests put records into `FILMS` (IMDb id -> dict of field -> value). A field whose value is an
exception instance makes its accessor raise it; an id in `FAILING` makes the constructor raise.
`lookups` lists the ids asked for, in order."""

FILMS = {}
FAILING = {}
lookups = []
# The film-database id of the title last fetched ("" when the record holds none); a film's
# fixture may give it as "TMDbID".
TMDbID = ""

_FIELDS = ("title", "poster", "plot", "director", "writer", "rating", "glasova", "genre", "country",
           "runtime", "year", "studio", "released", "rated", "metascore", "actors", "type")


class Movie(object):
    def __init__(self, id):
        lookups.append(id)
        if id in FAILING:
            raise FAILING[id]
        global TMDbID
        self._id = id
        self._data = FILMS.get(id)
        TMDbID = (self._data or {}).get("TMDbID", "")

    def response(self):
        return "True" if self._data is not None else "False"

    def _field(self, name):
        if self._data is None:
            raise KeyError(name)
        value = self._data.get(name, "N/A")
        if isinstance(value, BaseException):
            raise value
        return value


def _accessor(name):
    return lambda self: self._field(name)


for _name in _FIELDS:
    setattr(Movie, _name, _accessor(_name))


def reset():
    global TMDbID
    TMDbID = ""
    FILMS.clear()
    FAILING.clear()
    del lookups[:]
