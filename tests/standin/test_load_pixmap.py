"""The stand-in's pixmap loader: real files decoded with PIL; the picture names its file and the
cache flag it was loaded with; a missing or undecodable file gives None, a name without a known
ending raises, as on the host."""
import pytest
from PIL import Image

from Tools.LoadPixmap import LoadPixmap


@pytest.mark.parametrize("name, fmt", [("a.jpg", "JPEG"), ("a.png", "PNG")])
@pytest.mark.parametrize("cached", [True, False, None])
def test_picture_names_its_file_and_cache_flag(tmp_path, name, fmt, cached):
    path = str(tmp_path / name)
    Image.new("RGB", (30, 20)).save(path, fmt)
    pixmap = LoadPixmap(path, cached=cached)
    assert (pixmap.path, pixmap.cached) == (path, cached)
    assert (pixmap.size().width(), pixmap.size().height()) == (30, 20)


def test_unreadable_files(tmp_path):
    assert LoadPixmap(str(tmp_path / "missing.jpg"), cached=False) is None
    (tmp_path / "text.jpg").write_text("no picture")
    assert LoadPixmap(str(tmp_path / "text.jpg")) is None
    Image.new("RGB", (4, 4)).save(tmp_path / "png.jpg", "PNG")  # the ending picks the decoder
    assert LoadPixmap(str(tmp_path / "png.jpg")) is None
    with pytest.raises(Exception, match="extension"):
        LoadPixmap(str(tmp_path / "a.bmp"))
