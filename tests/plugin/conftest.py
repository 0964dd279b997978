"""Fixtures of the movie-information module's tests.

- imdb: the module `plugin`, with its search text emptied and its web addresses pointing at
  the loopback GraphQL server of `graphql` (restored afterwards).
- graphql: a loopback HTTP server answering the title search as the service does
  (support.movie_info.GraphQLServer); tests set its answer with graphql.answer(...) and read
  graphql.requests.
- films: the film-record stand-in `movie` (FILMS, FAILING, lookups), reset around each test.
- details: replaces the details screen class with a recorder of the values it is opened with."""
import pytest

from support.movie_info import GraphQLServer


@pytest.fixture(scope="session")
def graphql_server():
    s = GraphQLServer()
    yield s
    s.close()


@pytest.fixture
def graphql(graphql_server):
    graphql_server.forget()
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
