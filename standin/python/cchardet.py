"""The character-set detector, as an adapter over Debian's chardet:
detect(bytes) -> {"encoding": name or None, "confidence": float or None}."""
import chardet as _chardet

__version__ = "2.1.7"


def detect(msg):
    if isinstance(msg, str):
        raise TypeError("Expected bytes or bytearray, got str")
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
