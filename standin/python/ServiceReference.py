from enigma import eServiceReference, eServiceCenter


class ServiceReference(eServiceReference):
    """Wraps an eServiceReference in `.ref` (the base is never initialised, as in the host).
    PLi has no toString(): use str(sref) or sref.ref.toString()."""

    def __init__(self, ref, reftype=eServiceReference.idInvalid, flags=0, path=""):
        if reftype != eServiceReference.idInvalid:
            self.ref = eServiceReference(reftype, flags, path)
        elif not isinstance(ref, eServiceReference):
            self.ref = eServiceReference(ref or "")
        else:
            self.ref = ref
        self.serviceHandler = eServiceCenter.getInstance()

    def __str__(self):
        return self.ref.toString()

    def __getattribute__(self, name):
        if name == "toString":
            from standin.state import state
            if state.family != "atv":
                raise AttributeError("'ServiceReference' object has no attribute 'toString'")
        return object.__getattribute__(self, name)

    def toString(self):
        return self.ref.toString()

    def getServiceName(self):
        info = self.info()
        return info and info.getName(self.ref) or ""

    def info(self):
        return self.serviceHandler.info(self.ref)

    def list(self):
        return self.serviceHandler.list(self.ref)

    def getType(self):
        return self.ref.type

    def getPath(self):
        return self.ref.getPath()

    def getFlags(self):
        return self.ref.flags

    def isRecordable(self):
        return self.ref.flags & eServiceReference.isGroup or self.ref.type in (1, 0x1000, 0x1001)

    def __eq__(self, other):
        return isinstance(other, ServiceReference) and self.ref == other.ref

    def __hash__(self):
        return hash(self.ref)


def getPlayingref(ref):
    return ref


def isPlayableForCur(ref):
    return True


def resolveAlternate(ref):
    return ref
