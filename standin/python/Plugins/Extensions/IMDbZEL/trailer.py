"""Stand-in of the plug-in's trailer lookup module: `TRAILERS` maps an IMDb id to the
trailer's address; `_get_imdb_trailer(imdbID)` answers from it ("" when unknown). An exception
instance as the value is raised instead. `asked` lists the ids looked up, in order, and
`threads` the name of the thread each lookup ran on; each lookup first waits `DELAY` seconds
(a slow trailer service) and, when `GATE` is an event, until it is set (a service that answers
only when the test lets it), and `finished` lists the ids whose lookup has returned or raised."""
import threading
import time

TRAILERS = {}
asked = []
threads = []
finished = []
DELAY = 0.0
GATE = None


def _get_imdb_trailer(imdbID):
    asked.append(imdbID)
    threads.append(threading.current_thread().name)
    try:
        if DELAY:
            time.sleep(DELAY)
        if GATE is not None:
            GATE.wait()
        value = TRAILERS.get(imdbID, "")
        if isinstance(value, BaseException):
            raise value
        return value
    finally:
        finished.append(imdbID)


def reset():
    global DELAY, GATE
    DELAY = 0.0
    GATE = None
    TRAILERS.clear()
    del asked[:]
    del threads[:]
    del finished[:]
