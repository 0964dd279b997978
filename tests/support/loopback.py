"""HTTP servers on 127.0.0.1 that answer like the web services, for the tests of the web lookups.

LoopbackServer: routes map a path (without query) to an answer (status, headers, body) or to a
function of the recorded request that returns one; other paths get `fallback` (404 unless set).
Every request (GET or POST) is recorded in `seen` with its raw path, query, headers and body.
In an answer's headers, "X-Gzip" sends the body gzip-compressed, and a "Content-Length" is sent
as given with the connection closed after the body (a cut-off download when it promises more).
SilentServer accepts connections and never answers; closed_port_url names a port where nothing
listens. ScriptedServer answers with raw bytes as a broken or hostile server would (a trickle of
bytes, an endless body), from the scripts that trickle, endless and whole make."""
import gzip
import socket
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

NOT_FOUND = (404, {"Content-Type": "text/plain"}, b"not here")


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64   # many parallel downloads: no connection waits for a retry


@dataclass
class Seen:
    path: str            # path without the query
    raw_query: str       # the query exactly as sent
    query: dict          # parsed query (each field's first value)
    headers: dict        # request header fields, names lower-cased
    peer_port: int = 0   # client port: equal ports mean the connection was kept
    extra: dict = field(default_factory=dict)
    method: str = "GET"
    body: bytes = b""    # the request body as sent


class LoopbackServer:
    def __init__(self):
        self.routes = {}
        self.fallback = NOT_FOUND
        self.seen = []
        owner = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _serve(self):
                path, _, raw_query = self.path.partition("?")
                query = {k: v[0] for k, v in urllib.parse.parse_qs(raw_query, keep_blank_values=True).items()}
                length = int(self.headers.get("Content-Length") or 0)
                seen = Seen(path, raw_query, query, {k.lower(): v for k, v in self.headers.items()},
                            self.client_address[1], method=self.command,
                            body=self.rfile.read(length) if length else b"")
                owner.seen.append(seen)
                answer = owner.routes.get(path, owner.fallback)
                if callable(answer):
                    answer = answer(seen)
                status, headers, body = answer
                if isinstance(body, str):
                    body = body.encode("utf-8")
                headers = dict(headers)
                if headers.pop("X-Gzip", None):
                    body = gzip.compress(body)
                    headers["Content-Encoding"] = "gzip"
                promised = headers.pop("Content-Length", None)
                try:
                    self.send_response(status)
                    for name, value in headers.items():
                        self.send_header(name, value)
                    self.send_header("Content-Length", str(len(body)) if promised is None else str(promised))
                    self.end_headers()
                    self.wfile.write(body)
                except OSError:
                    pass  # the client gave up waiting
                if promised is not None:
                    self.close_connection = True

            do_GET = _serve
            do_POST = _serve

        self.httpd = _Server(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, args=(0.05,), daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(10)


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
        _stop_listening(self.sock)
        self.thread.join(10)
        for conn in self.held:
            conn.close()


def _stop_listening(sock):
    """Ends a listening socket so that a thread blocked in its accept() returns: on Linux,
    close() alone leaves that accept() waiting, shutdown() wakes it."""
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


def closed_port_url(path):
    """An address on a loopback port where nothing listens (connection refused)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "http://127.0.0.1:%d%s" % (port, path)


class ScriptedServer:
    """Answers each connection with raw bytes from script(send), after reading the request head;
    with a list of scripts, the n-th request gets the n-th (the last one the rest).

    send(data) writes to the client and returns False once the client has gone, so a script can
    stop early; every script must end by itself. Helpers below make the usual scripts: an answer
    cut short, a trickle of bytes, an endless body. close() hangs up on every open connection."""

    def __init__(self, script):
        self.script = script
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.conns = []
        self.answering = []
        self.requests = 0
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.conns.append(conn)
            self.answering.append(threading.Thread(target=self._answer, args=(conn,), daemon=True))
            self.answering[-1].start()

    def _answer(self, conn):
        head = b""
        try:
            conn.settimeout(10)
            while b"\r\n\r\n" not in head:
                data = conn.recv(4096)
                if not data:
                    return
                head += data
            self.requests += 1
            script = self.script
            if isinstance(script, list):
                script = script[min(self.requests, len(script)) - 1]

            def send(data):
                try:
                    conn.sendall(data)
                    return True
                except OSError:
                    return False

            script(send)
        except OSError:
            pass
        finally:
            conn.close()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        _stop_listening(self.sock)
        self.thread.join(10)
        for conn in self.conns:
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        # A script stops once its client has gone (send answers False); a trickle may sleep one gap.
        for t in self.answering:
            t.join(10)


def answer_head(status=200, **fields):
    """Status line and header fields of an answer (Content_Length for Content-Length)."""
    lines = ["HTTP/1.1 %d X" % status] + ["%s: %s" % (k.replace("_", "-"), v) for k, v in fields.items()]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def whole(body, **fields):
    """A complete answer that closes its connection."""
    return lambda send: send(answer_head(Content_Length=len(body), Connection="close", **fields) + body)


def trickle(data, gap, start=b""):
    """Sends `start` at once, then `data` one byte every `gap` seconds."""
    def script(send):
        if start and not send(start):
            return
        for i in range(len(data)):
            time.sleep(gap)
            if not send(data[i:i + 1]):
                return
    return script


def endless(piece=b"x" * 65536, limit=256 * 1024 * 1024):
    """An answer without a length whose body goes on (up to `limit` bytes) until the client hangs up."""
    def script(send):
        if not send(answer_head(Connection="close")):
            return
        for _ in range(limit // len(piece)):
            if not send(piece):
                return
    return script


def scripted_servers():
    """Body of a pytest fixture: yields make(script) -> a ScriptedServer, and closes every one
    made after the test. Use as `scripted = pytest.fixture(scripted_servers, name="scripted")`."""
    servers = []

    def make(script):
        servers.append(ScriptedServer(script))
        return servers[-1]

    yield make
    for server in servers:
        server.close()
