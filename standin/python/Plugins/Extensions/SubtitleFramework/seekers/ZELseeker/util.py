"""The subtitle-server client of this seeker package.

It asks the server's search address (SEARCH_URL, a module value read at each search) with the
film's data as query fields and gets a JSON list of subtitle entries back, each a mapping with at
least "link", "language_name" and "filename"."""
import requests

SEARCH_URL = "http://subtitles.server.example/search"
SEARCH_TIMEOUT = 20


class OSDBServer:
    # Clients made so far in this process (a client is made per search).
    created = 0

    def __init__(self):
        OSDBServer.created += 1

    def search_subtitles(self, title, tvshow, season, episode, lang1, lang2, lang3, year):
        params = {
            "title": title,
            "tvshow": tvshow,
            "season": season,
            "episode": episode,
            "languages": ",".join(x for x in (lang1, lang2, lang3) if x),
            "year": year,
        }
        answer = requests.get(SEARCH_URL, params=params, timeout=SEARCH_TIMEOUT)
        answer.raise_for_status()
        return answer.json()
