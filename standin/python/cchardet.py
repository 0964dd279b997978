"""The character-set detector, as an adapter over Debian's chardet:
detect(bytes) -> {"encoding": name or None, "confidence": float or None}.

Where the machine has libuchardet (the library the real cchardet is built on), detect() asks it
first, as the real module does: it knows the Central European code pages that chardet does not."""
import ctypes as _ctypes
import ctypes.util as _ctypes_util

import chardet as _chardet


def _load_uchardet():
    for name in ("libuchardet.so.0", _ctypes_util.find_library("uchardet")):
        if not name:
            continue
        try:
            lib = _ctypes.CDLL(name)
        except OSError:
            continue
        lib.uchardet_new.restype = _ctypes.c_void_p
        lib.uchardet_delete.argtypes = [_ctypes.c_void_p]
        lib.uchardet_handle_data.argtypes = [_ctypes.c_void_p, _ctypes.c_char_p, _ctypes.c_size_t]
        lib.uchardet_handle_data.restype = _ctypes.c_int
        lib.uchardet_data_end.argtypes = [_ctypes.c_void_p]
        lib.uchardet_get_charset.argtypes = [_ctypes.c_void_p]
        lib.uchardet_get_charset.restype = _ctypes.c_char_p
        return lib
    return None


_uchardet = _load_uchardet()


def _uchardet_detect(data):
    u = _uchardet.uchardet_new()
    try:
        if _uchardet.uchardet_handle_data(u, data, len(data)) != 0:
            return None
        _uchardet.uchardet_data_end(u)
        name = _uchardet.uchardet_get_charset(u)
    finally:
        _uchardet.uchardet_delete(u)
    name = name.decode("ascii", "replace") if name else ""
    return name.upper() or None

__version__ = "2.1.7"


def detect(msg):
    if isinstance(msg, str):
        raise TypeError("Expected bytes or bytearray, got str")
    if _uchardet is not None and msg:
        enc = _uchardet_detect(bytes(msg))
        if enc:
            return {"encoding": enc, "confidence": 0.99}
    r = _chardet.detect(bytes(msg))
    enc = r.get("encoding")
    return {"encoding": enc.upper() if enc else None, "confidence": r.get("confidence")}


class UniversalDetector:
    def __init__(self):
        self._d = _chardet.UniversalDetector()
        self.result = {"encoding": None, "confidence": None}
        self.done = False

    def feed(self, data):
        self._d.feed(data)
        self.done = self._d.done

    def close(self):
        self._d.close()
        r = self._d.result
        enc = r.get("encoding")
        self.result = {"encoding": enc.upper() if enc else None, "confidence": r.get("confidence")}

    def reset(self):
        self._d.reset()
        self.done = False
