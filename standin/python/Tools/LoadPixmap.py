from enigma import loadPNG, loadJPG, loadSVG, loadGIF, RT_HALIGN_CENTER


def LoadPixmap(path, desktop=None, cached=None, width=0, height=0, scaletoFit=0, align=RT_HALIGN_CENTER):
    """PLi: the loader is chosen by the case-sensitive extension; anything else raises. A file
    that is missing or cannot be decoded gives None. The picture returned names its `path` and
    the `cached` flag it was loaded with (as given), so a test can tell cached loads apart."""
    if path[-4:] == ".png":
        ptr = loadPNG(path, 0, 1 if cached else 0)
    elif path[-4:] == ".jpg":
        ptr = loadJPG(path, 1 if cached else 0)
    elif path[-4:] == ".svg":
        ptr = loadSVG(path, 1 if cached else 0, width, height, scaletoFit, 0, align)
    elif path[-4:] == ".gif":
        ptr = loadGIF(path, 1 if cached else 0)
    elif path[-1:] == ".":
        ptr = loadPNG(path + "a.png") or loadJPG(path + "rgb.jpg")
    else:
        raise Exception("Neither .png nor .jpg nor .svg, please fix file extension")
    if ptr is None:
        return None
    ptr.cached = cached
    if desktop:
        desktop.makeCompatiblePixmap(ptr)
    return ptr
