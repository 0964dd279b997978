"""Plain-Python peers of the result screen's title search: one POST of the title query, its
answer's titles as numbered rows of the screen's list, the screen closed when nothing is found
or anything fails.

- title_search: bounded as the module's web requests are: the whole request within the time-out
  (a request thread that the caller waits for) and the body within the size limit.
- plain_title_search: the request with the client's own time-out only, which bounds each wait
  for data but neither the whole request nor the size of the answer."""
import threading
import time

import requests

QUERY = "\n".join(" " * n + t for n, t in [
    (0, "query SuggestSearch($q: String!) {"),
    (14, "mainSearch(first: 20, options: {searchTerm: $q, type: TITLE}) {"),
    (16, "edges {"), (18, "node {"), (20, "entity {"), (22, "... on Title {"),
    (24, "id"), (24, "titleText { text }"), (24, "releaseYear { year }"),
    (22, "}"), (20, "}"), (18, "}"), (16, "}"), (14, "}"), (12, "}"),
])
AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/120.0.0.0 Safari/537.36")
PIECE = 16384


def request_parts(plugin, term):
    origin = plugin.IMDB_ORIGIN
    headers = {"accept": "application/graphql+json, application/json", "content-type": "application/json",
               "user-agent": AGENT, "origin": origin, "referer": origin + "/",
               "x-imdb-client-name": "imdb-web-next-localized"}
    body = {"query": QUERY, "operationName": "SuggestSearch", "variables": {"q": term}}
    return headers, body


def show_rows(screen, data):
    screen.imdbList = []
    edges = data.get("data", {}).get("mainSearch", {}).get("edges", [])
    if not edges:
        screen.close()
        return
    for number, edge in enumerate(edges, 1):
        entity = edge.get("node", {}).get("entity", {})
        if not entity:
            continue
        text = "%d.    %s" % (number, entity.get("titleText", {}).get("text", "Unknown"))
        release = entity.get("releaseYear")
        if isinstance(release, dict) and release:
            text += " (%s)" % release.get("year")
        screen.imdbList.append((text, "", entity.get("id", ""), ""))
    screen["imdbList"].setList(screen.imdbList)


def bounded_post(url, headers, body, seconds, limit):
    """The answer's status and body, read on a request thread within `seconds` in all and at
    most `limit` bytes."""
    outcome = {}

    def run():
        try:
            with requests.post(url, headers=headers, json=body, timeout=seconds, stream=True) as answer:
                pieces, size = [], 0
                for piece in answer.iter_content(PIECE):
                    size += len(piece)
                    if size > limit:
                        raise requests.RequestException("answer larger than %d bytes" % limit)
                    pieces.append(piece)
                answer._content = b"".join(pieces)
                outcome["answer"] = answer
        except Exception as e:
            outcome["error"] = e

    deadline = time.monotonic() + seconds
    worker = threading.Thread(target=run, name="web request", daemon=True)
    worker.start()
    worker.join(max(0.0, deadline - time.monotonic()))
    if worker.is_alive():
        raise requests.Timeout("no complete answer within %g seconds" % seconds)
    if "error" in outcome:
        raise outcome["error"]
    return outcome["answer"]


def title_search(plugin, screen, term):
    headers, body = request_parts(plugin, term)
    try:
        answer = bounded_post(plugin.IMDB_GRAPHQL_URL, headers, body, plugin.SEARCH_TIMEOUT, plugin.SEARCH_MAX_BYTES)
        answer.raise_for_status()
        show_rows(screen, answer.json())
    except Exception:
        screen.close()


def plain_title_search(plugin, screen, term):
    headers, body = request_parts(plugin, term)
    try:
        answer = requests.post(plugin.IMDB_GRAPHQL_URL, headers=headers, json=body, timeout=10)
        answer.raise_for_status()
        show_rows(screen, answer.json())
    except Exception:
        screen.close()
