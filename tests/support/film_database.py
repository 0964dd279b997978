"""Loopback servers of the details screens' tests: the film database's API version 3 and its
picture server, with real pictures made with PIL.

FilmDatabase answers by path and query as the service does, from the data a test puts in:
  movies   IMDb id -> {"id": ..., "backdrop_path": ...}    movie/<imdb>/videos, movie/<imdb>
  found    IMDb id -> the series' id                         find/<imdb>?external_source=imdb_id
  series   series id (text) -> {"created_by": [...], "backdrops": [...]}   tv/<id>, tv/<id>/images
  people   name -> {"id": ..., "profile_path": ...}          search/person?query=<name>
  persons  person id (text) -> the person record             person/<id>
  credits  person id (text) -> {"cast": [...], "crew": [...]} person/<id>/movie_credits
  images   person id (text) -> [{"file_path": ...}, ...]     person/<id>/images
  answers  path -> (status, headers, body) or a function of the request, in place of the above
           (error statuses, bodies that are no JSON, a slow answer, one past the size limit)
Unknown films, series and paths get 404 with the service's error body; a name without a person
gets no results. `seen` lists every request's path and query as it came, `url` is the base
address ending in "/3/".

PictureServer serves pictures under any path: add(path, size, mode, fmt) makes one; cut(path)
promises more than it sends; bomb(path, size) serves png_bomb(size).

png_bomb(size) is a small PNG that declares a large RGB picture (all black, compressed a
thousandfold): a decompression bomb, made row by row without ever holding the picture."""
import functools
import io
import json
import re
import struct
import time
import zlib

from support.loopback import LoopbackServer

NOT_FOUND = {"success": False, "status_code": 34, "status_message": "The resource you requested could not be found."}


def json_answer(data, status=200):
    return status, {"Content-Type": "application/json;charset=utf-8"}, json.dumps(data).encode()


def picture_bytes(size=(300, 450), mode="RGB", fmt="JPEG"):
    from PIL import Image
    colour = {"RGB": (200, 30, 30), "RGBA": (30, 200, 30, 128), "P": 3, "L": 128, "LA": (90, 100)}[mode]
    im = Image.new(mode, size, colour)
    out = io.BytesIO()
    im.save(out, fmt)
    return out.getvalue()


@functools.lru_cache(maxsize=None)
def png_bomb(size=(12000, 12000)):
    width, height = size

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    packer = zlib.compressobj(9)
    row = b"\0" * (1 + 3 * width)  # filter byte, then the pixels
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def slow(answer, seconds):
    """The answer, after `seconds`."""
    def serve(seen):
        time.sleep(seconds)
        return answer
    return serve


class FilmDatabase:
    def __init__(self):
        self.server = LoopbackServer()
        self.server.fallback = self._answer
        self.url = self.server.url("/3/")
        self.reset()

    def reset(self):
        self.movies, self.found, self.series, self.people, self.answers = {}, {}, {}, {}, {}
        self.persons, self.credits, self.images = {}, {}, {}
        self.server.seen.clear()

    @property
    def seen(self):
        return [s.path + ("?" + s.raw_query if s.raw_query else "") for s in self.server.seen]

    def _answer(self, seen):
        answer = self.answers.get(seen.path)
        if answer is not None:
            return answer(seen) if callable(answer) else answer
        m = re.fullmatch(r"/3/movie/([^/]+)(/videos)?", seen.path)
        if m and m.group(1) in self.movies:
            film = self.movies[m.group(1)]
            if m.group(2):
                return json_answer({"id": film["id"], "results": []})
            return json_answer(dict({"id": film["id"], "imdb_id": m.group(1)}, **film))
        m = re.fullmatch(r"/3/find/([^/]+)", seen.path)
        if m and seen.query.get("external_source") == "imdb_id":
            tv = [{"id": self.found[m.group(1)], "name": "S"}] if m.group(1) in self.found else []
            return json_answer({"movie_results": [], "person_results": [], "tv_results": tv})
        m = re.fullmatch(r"/3/tv/([^/]+)(/images)?", seen.path)
        if m and m.group(1) in self.series:
            show = self.series[m.group(1)]
            if m.group(2):
                return json_answer({"id": int(m.group(1)), "backdrops": show.get("backdrops", [])})
            body = {"id": int(m.group(1)), "created_by": show.get("created_by", []), "videos": {"results": []}}
            return json_answer(body)
        m = re.fullmatch(r"/3/person/([^/]+)(/movie_credits|/images)?", seen.path)
        if m and m.group(2) is None and m.group(1) in self.persons:
            return json_answer(dict({"id": int(m.group(1))}, **self.persons[m.group(1)]))
        if m and m.group(2) == "/movie_credits" and m.group(1) in self.credits:
            return json_answer(dict({"id": int(m.group(1))}, **self.credits[m.group(1)]))
        if m and m.group(2) == "/images" and m.group(1) in self.images:
            return json_answer({"id": int(m.group(1)), "profiles": self.images[m.group(1)]})
        if seen.path == "/3/search/person":
            person = self.people.get(seen.query.get("query", ""))
            return json_answer({"page": 1, "results": [person] if person else [], "total_results": int(bool(person))})
        return json_answer(NOT_FOUND, 404)

    def close(self):
        self.server.close()


class PictureServer:
    def __init__(self):
        self.server = LoopbackServer()
        self.url = self.server.url("")

    def add(self, path, size=(300, 450), mode="RGB", fmt="JPEG"):
        ctype = "image/png" if fmt == "PNG" else "image/jpeg"
        self.server.routes[path] = (200, {"Content-Type": ctype}, picture_bytes(size, mode, fmt))
        return self.server.url(path)

    def bomb(self, path, size=(12000, 12000)):
        self.server.routes[path] = (200, {"Content-Type": "image/png"}, png_bomb(size))
        return self.server.url(path)

    def cut(self, path):
        """An answer that promises a whole picture and sends a tenth of it."""
        body = picture_bytes((600, 900))
        self.server.routes[path] = (200, {"Content-Type": "image/jpeg", "Content-Length": str(len(body))},
                                    body[:len(body) // 10])
        return self.server.url(path)

    @property
    def seen(self):
        return [s.path for s in self.server.seen]

    def close(self):
        self.server.close()
