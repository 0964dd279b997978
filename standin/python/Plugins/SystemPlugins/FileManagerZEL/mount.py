"""The plug-in's cloud-mount module. Stand-in: records calls; `fail` (an exception) makes the
next mount() raise it."""
calls = []
unmounted = []
fail = None


def mount():
    calls.append("mount")
    if fail is not None:
        raise fail


def unmount(name=None):
    unmounted.append(name)
