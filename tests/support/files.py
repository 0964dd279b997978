"""Real files and folders for the tests."""
import os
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


class Victim:
    """A private file of another owner (mode 0600, uid 1234) in `folder`: the target of a link
    planted at a name that the code writes. untouched() tells whether it is still as it was."""

    CONTENT = b"another owner's secret\n"

    def __init__(self, folder):
        self.path = pathlib.Path(folder) / "victim"
        self.path.write_bytes(self.CONTENT)
        self.path.chmod(0o600)
        os.chown(self.path, 1234, 1234)

    def plant_link(self, name):
        """A link at `name` (a path) to the victim."""
        pathlib.Path(name).symlink_to(self.path)

    def untouched(self):
        st = self.path.stat()
        return self.path.read_bytes() == self.CONTENT and (st.st_mode & 0o7777, st.st_uid) == (0o600, 1234)


def movie_pictures_folder_cleared():
    """The movie screens keep their pictures in the fixed /tmp/zelimdb, as on a receiver. A run
    outside a private mount namespace that made it removes it again, so the machine's temporary
    folder stays as it was; one that was there before is left alone."""
    from standin.private_paths import removed_if_made
    return removed_if_made("/tmp/zelimdb")
