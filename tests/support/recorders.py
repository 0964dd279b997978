"""Recorders of what the code under test does with real objects, and a hold on thread starts."""


def recorder(name):
    """A screen class that records how it was opened (the real ones search the web or read files)."""
    from Screens.Screen import Screen

    class Recorded(Screen):
        def __init__(self, session, *args, **kwargs):
            Screen.__init__(self, session)
            type(self).opened.append((args, kwargs))
            type(self).instances.append(self)

    Recorded.__name__ = Recorded.__qualname__ = name
    Recorded.opened = []
    Recorded.instances = []
    return Recorded


class Spy:
    """Records calls of chosen methods of real objects (in order) and passes them through."""

    def __init__(self):
        self.calls = []

    def watch(self, obj, label, *methods):
        for name in methods:
            original = getattr(obj, name)

            def wrapper(*a, _name=name, _orig=original, **k):
                self.calls.append((label, _name) + a)
                return _orig(*a, **k)
            setattr(obj, name, wrapper)
        return self


class HeldThreads:
    """Holds back every thread started from now on, as a loaded receiver starts its worker
    threads late: `threads` lists them; release() lets the real start happen again, starts them
    and waits for them to end."""

    def __init__(self):
        import threading
        self.threads = []
        self._thread_class = threading.Thread
        self._real_start = threading.Thread.start
        threading.Thread.start = lambda thread: self.threads.append(thread)

    def release(self, timeout=30):
        self._thread_class.start = self._real_start
        for thread in self.threads:
            thread.start()
        for thread in self.threads:
            thread.join(timeout)
            assert not thread.is_alive(), "a held thread did not end"


class FileModes:
    """Records the permission bits of every file that the code creates through os.open (as it
    was created) and of every file that it renames into place through os.replace (as it was
    renamed); the real calls go on. `created` and `renamed` list (path, mode); a rename's path
    is the name the file was renamed to."""

    def __init__(self, monkeypatch):
        import os
        import stat
        self.created, self.renamed = [], []
        real_open, real_replace = os.open, os.replace

        def spy_open(path, flags, mode=0o777, *args, **kwargs):
            fd = real_open(path, flags, mode, *args, **kwargs)
            if flags & os.O_CREAT:
                self.created.append((str(path), stat.S_IMODE(os.fstat(fd).st_mode)))
            return fd

        def spy_replace(src, dst, *args, **kwargs):
            self.renamed.append((str(dst), stat.S_IMODE(os.stat(src).st_mode)))
            return real_replace(src, dst, *args, **kwargs)

        monkeypatch.setattr(os, "open", spy_open)
        monkeypatch.setattr(os, "replace", spy_replace)
