"""The host helpers' layout reader (read in C++): the text and the errors of open(path).read()."""
import os
import textwrap

import pytest

import _pyglue_selftest as sg  # noqa: E402  (the test module of the C++ layer, built with the modules)


def as_open_reads(path):
    """("text", text) or ("error", type, args, str) of open(path).read() or of the reader."""
    def outcome(read):
        try:
            return ("text", read(path))
        except Exception as e:
            return ("error", type(e), e.args, str(e), getattr(e, "filename", None))
    with_open = outcome(lambda p: open(p).read())
    return with_open, outcome(sg.read_layout)


CONTENTS = {
    "plain": b"<screen/>\n",
    "empty": b"",
    "line ends": b"a\r\nb\rc\n\r\nd\r",
    "lone carriage return": b"\r",
    "non-ASCII": "<t>é ü € 漢</t>\r\n".encode(),
    "byte order mark": b"\xef\xbb\xbf<x/>",
    # "\r\n" split by the reader's 16 KiB chunks, and a long text
    "long": b"x" * 16383 + b"\r\n" + b"<row/>\r\n" * 5000,
    "undecodable": b"ok\n\xff\xfe bad",
    "cut in a character": "€".encode()[:2],
}


@pytest.mark.parametrize("content", CONTENTS.values(), ids=CONTENTS.keys())
def test_texts_and_decoding_errors_as_open(tmp_path, content):
    path = tmp_path / "layout.xml"
    path.write_bytes(content)
    python, ours = as_open_reads(str(path))
    assert ours == python


@pytest.mark.parametrize("case", ["missing", "folder", "missing folder", "null byte", "file as folder"])
def test_open_errors_as_open(tmp_path, case):
    (tmp_path / "folder").mkdir()
    (tmp_path / "file").write_text("x")
    path = {"missing": tmp_path / "none.xml", "folder": tmp_path / "folder",
            "missing folder": tmp_path / "no" / "x.xml", "null byte": str(tmp_path) + "/a\0b",
            "file as folder": tmp_path / "file" / "x.xml"}[case]
    python, ours = as_open_reads(str(path))
    assert ours[0] == "error" and ours == python


@pytest.mark.parametrize("env", [{"LC_ALL": "C", "PYTHONUTF8": "0"}, {"LC_ALL": "C", "PYTHONUTF8": "1"},
                                 {"LC_ALL": "C.UTF-8", "PYTHONUTF8": "0"}], ids=["ASCII locale", "UTF-8 mode", "UTF-8 locale"])
def test_the_default_encoding_of_open(run_fresh, tmp_path, env):
    path = tmp_path / "layout.xml"
    path.write_bytes("<t>é</t>\n".encode())
    proc = run_fresh(textwrap.dedent("""
        import sys
        sys.path.insert(0, {tests!r})
        from test_layout_reader import as_open_reads
        python, ours = as_open_reads({path!r})
        print(python[:2])
        assert ours == python, (ours, python)
    """).format(tests=os.path.dirname(__file__), path=str(path)), env=env)
    assert proc.returncode == 0, proc.stderr
    assert ("UnicodeDecodeError" in proc.stdout) == (env == {"LC_ALL": "C", "PYTHONUTF8": "0"}), proc.stdout
