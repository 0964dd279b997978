"""Fixtures of the movie-information module's own tests (imported by them: `from imdb_fixtures import *`).

- imdb: the module `plugin`, with its search text emptied and its web addresses pointing at
  the loopback GraphQL server of `graphql` (restored afterwards).
- graphql: a loopback HTTP server answering the title search as the service does; tests set
  its answer with graphql.answer(...) and read graphql.requests.
- films: the film-record stand-in `movie` (FILMS, FAILING, lookups), reset around each test.
- details: replaces the details screen class with a recorder of the values it is opened with.
- recorder(name): a screen class that records how it was opened; SERVICE: a playing service's reference."""
import http.server
import json
import threading
import time

import pytest


class GraphQLServer:
    def __init__(self):
        self.requests = []
        self.answer()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *a):
                pass

            def _serve(self):
                length = int(self.headers.get("content-length") or 0)
                body = self.rfile.read(length) if length else b""
                outer.requests.append({"method": self.command, "path": self.path,
                                       "headers": dict(self.headers.items()), "body": body})
                status, payload, ctype, delay = outer._answer
                if delay:
                    time.sleep(delay)
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", ctype)
                    self.send_header("Content-Length", str(len(payload)))
                    self.end_headers()
                    self.wfile.write(payload)
                except OSError:
                    pass  # the client gave up waiting

            do_POST = _serve
            do_GET = _serve

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, data=None, status=200, raw=None, ctype="application/json", delay=0):
        """The next answers: `data` as JSON, or `raw` bytes as they are."""
        payload = raw if raw is not None else json.dumps(data if data is not None else {}).encode()
        self._answer = (status, payload, ctype, delay)

    def titles(self, *entities):
        """Answers with one edge per entity (None or {} for an empty entity)."""
        self.answer({"data": {"mainSearch": {"edges": [{"node": {"entity": e}} for e in entities]}}})

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@pytest.fixture(scope="session")
def graphql_server():
    s = GraphQLServer()
    yield s
    s.close()


@pytest.fixture
def graphql(graphql_server):
    graphql_server.requests.clear()
    graphql_server.answer()
    return graphql_server


@pytest.fixture
def imdb(graphql, monkeypatch):
    import Plugins.Extensions.IMDbZEL.plugin as plugin
    monkeypatch.setattr(plugin, "IMDB_GRAPHQL_URL", graphql.url)
    plugin.tuplesubstrings.value = ""
    yield plugin
    plugin.tuplesubstrings.value = ""


@pytest.fixture
def films():
    from Plugins.Extensions.IMDbZEL import movie
    movie.reset()
    yield movie
    movie.reset()


@pytest.fixture
def details(imdb, monkeypatch):
    """The details screen as a recorder: details.opened lists the value tuples it got."""
    from Screens.Screen import Screen

    class Recorder(Screen):
        skin = '<screen name="ZELimdbMoiveInfo"/>'
        opened = []

        def __init__(self, session, *values):
            Screen.__init__(self, session)
            Recorder.opened.append(values)

    Recorder.opened = []
    monkeypatch.setattr(imdb, "ZELimdbMoiveInfo", Recorder)
    return Recorder


# A TV service's reference, as the playing service of the guide tests.
SERVICE = "1:0:19:283D:3FB:1:C00000:0:0:0:"


def recorder(name):
    """A screen class that records how it was opened (the real ones search the web or read files)."""
    from Screens.Screen import Screen

    class Recorded(Screen):
        def __init__(self, session, *args, **kwargs):
            Screen.__init__(self, session)
            type(self).opened.append((args, kwargs))
            type(self).instances.append(self)

    Recorded.__name__ = Recorded.__qualname__ = name
    Recorded.opened = []
    Recorded.instances = []
    return Recorded
