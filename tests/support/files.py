"""Real files and folders for the tests."""
import pathlib


def make_tree(root, entries):
    """Creates files and folders under root from {relative path: content}; a path ending
    in "/" (or content None) is a folder; str content is written as UTF-8, bytes as is."""
    root = pathlib.Path(root)
    for rel, content in entries.items():
        p = root / rel
        if rel.endswith("/") or content is None:
            p.mkdir(parents=True, exist_ok=True)
            continue
        p.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, bytes):
            p.write_bytes(content)
        else:
            p.write_text(content, encoding="utf-8")
    return root


# Names that must reach every program as one unchanged argument.
HOSTILE = [
    "with blank.txt",
    "it's quoted \"twice\".txt",
    "$(touch PWNED).txt",
    "semi;colon && echo PWNED.txt",
    "-rf leading dash.txt",
    "čćžšđ ünïcödé.txt",
]
