"""The benchmark's title-search server, in a process of its own so that the measured program
counts none of its work: a loopback server answering every request with one fixed search
answer of 20 titles. It prints its address and serves until its standard input closes."""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))

from support.loopback import LoopbackServer  # noqa: E402

TITLES = [{"id": "tt%07d" % i, "titleText": {"text": "Night Train %d" % i}, "releaseYear": {"year": 1990 + i}}
          for i in range(20)]
ANSWER = json.dumps({"data": {"mainSearch": {"edges": [{"node": {"entity": e}} for e in TITLES]}}}).encode()

if __name__ == "__main__":
    server = LoopbackServer()
    server.fallback = (200, {"Content-Type": "application/json"}, ANSWER)
    print(server.url("/"), flush=True)
    sys.stdin.read()
    server.close()
