"""Stand-in of the plug-in's trailer lookup module: `TRAILERS` maps an IMDb id to the
trailer's address; `_get_imdb_trailer(imdbID)` answers from it ("" when unknown). An exception
instance as the value is raised instead. `asked` lists the ids looked up, in order."""

TRAILERS = {}
asked = []


def _get_imdb_trailer(imdbID):
    asked.append(imdbID)
    value = TRAILERS.get(imdbID, "")
    if isinstance(value, BaseException):
        raise value
    return value


def reset():
    TRAILERS.clear()
    del asked[:]
