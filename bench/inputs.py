"""The files and folders the benchmark measures on, made once per run and read by every
interpreter's programs."""
import pathlib

TEXT_LINE = "Line %07d: Šđčćž text of a viewer, with some words to make it longer than a few.\n"
# A file name longer than a pane row shows (45 characters for a file), so the name marquee
# starts on every row that holds one.
LONG_NAME = "file_%05d of a recording whose name is longer than the row that shows it.txt"
SHORT_NAME = "file_%05d.txt"
SUBFOLDER = "sub"
# Where the folders of the lines with path fitting on lie, below the run's folder: a path far
# wider than the path label (45 characters), as a recording's folder can be.
FITTING_NEST = "Recordings/Series with a long name/Season 01"


def text_file(path, mib):
    """A UTF-8 text of `mib` MiB, and beside it (".small") its first lines: the warm-up load,
    which takes the same decoding path."""
    target = int(mib * 1024 * 1024)
    with open(path, "w", encoding="utf-8", newline="") as f:
        written, i = 0, 0
        while written < target:
            piece = TEXT_LINE % i
            f.write(piece)
            written += len(piece.encode("utf-8"))
            i += 1
    pathlib.Path(str(path) + ".small").write_text(TEXT_LINE % 0 + TEXT_LINE % 1, encoding="utf-8")


def folder(path, entries, long_names):
    """`entries` one-byte files, and a subfolder of three, for the browser's keys."""
    path.mkdir()
    pattern = LONG_NAME if long_names else SHORT_NAME
    for i in range(entries):
        (path / (pattern % i)).write_bytes(b"x")
    sub = path / SUBFOLDER
    sub.mkdir()
    for i in range(3):
        (sub / ("inner_%d.txt" % i)).write_bytes(b"y")
