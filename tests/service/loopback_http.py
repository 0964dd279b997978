"""A small HTTP server on 127.0.0.1 for the tests of the web lookups.

Routes map a path (without query) to an answer (status, headers, body) or to a function of the
recorded request that returns one. Every request is recorded with its raw path, query and
headers. Unknown paths answer 404."""
import gzip
import socket
import threading
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


@dataclass
class Seen:
    path: str            # path without the query
    raw_query: str       # the query exactly as sent
    query: dict          # parsed query (each field's first value)
    headers: dict        # request header fields, names lower-cased
    peer_port: int = 0   # client port: equal ports mean the connection was kept
    extra: dict = field(default_factory=dict)


class LoopbackServer:
    def __init__(self):
        self.routes = {}
        self.seen = []
        owner = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path, _, raw_query = self.path.partition("?")
                query = {k: v[0] for k, v in urllib.parse.parse_qs(raw_query, keep_blank_values=True).items()}
                seen = Seen(path, raw_query, query, {k.lower(): v for k, v in self.headers.items()},
                            self.client_address[1])
                owner.seen.append(seen)
                answer = owner.routes.get(path, (404, {"Content-Type": "text/plain"}, b"not here"))
                if callable(answer):
                    answer = answer(seen)
                status, headers, body = answer
                if isinstance(body, str):
                    body = body.encode("utf-8")
                headers = dict(headers)
                if headers.pop("X-Gzip", None):
                    body = gzip.compress(body)
                    headers["Content-Encoding"] = "gzip"
                self.send_response(status)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, args=(0.05,), daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class SilentServer:
    """Accepts connections and never answers."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.held = []
        self.stop = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stop:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        self.stop = True
        self.sock.close()
        for conn in self.held:
            conn.close()


def closed_port_url(path):
    """An address on a loopback port where nothing listens (connection refused)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "http://127.0.0.1:%d%s" % (port, path)
