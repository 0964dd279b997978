"""The movie-information tests' loopback server of the title search, and a TV service."""
import json
import time

from support.loopback import LoopbackServer

# A TV service's reference, as the playing service of the guide tests.
SERVICE = "1:0:19:283D:3FB:1:C00000:0:0:0:"


class GraphQLServer:
    """Answers every request (any path, GET or POST) with one answer that tests set with
    answer(...) or titles(...); `requests` lists what came, `url` is its root address."""

    def __init__(self):
        self.server = LoopbackServer()
        self.url = self.server.url("/")
        self.answer()

    def answer(self, data=None, status=200, raw=None, ctype="application/json", delay=0):
        """The next answers: `data` as JSON, or `raw` bytes as they are, after `delay` seconds."""
        payload = raw if raw is not None else json.dumps(data if data is not None else {}).encode()

        def serve(seen):
            if delay:
                time.sleep(delay)
            return status, {"Content-Type": ctype}, payload
        self.server.fallback = serve

    def titles(self, *entities):
        """Answers with one edge per entity (None or {} for an empty entity)."""
        self.answer({"data": {"mainSearch": {"edges": [{"node": {"entity": e}} for e in entities]}}})

    @property
    def requests(self):
        """[{"method", "path" (with the query), "headers", "body"}] in the order they came."""
        return [{"method": s.method, "path": s.path + ("?" + s.raw_query if s.raw_query else ""),
                 "headers": dict(s.headers), "body": s.body} for s in self.server.seen]

    def forget(self):
        """Back to an empty answer and no requests."""
        self.server.seen.clear()
        self.answer()

    def close(self):
        self.server.close()
