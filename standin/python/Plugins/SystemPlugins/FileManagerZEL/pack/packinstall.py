"""The plug-in's package installer. Stand-in: records every installer made and every call."""
made = []     # (names,) of each InstallSomething
calls = []    # (names, method, kwargs)


class InstallSomething:
    def __init__(self, session, names):
        self.session = session
        self.names = list(names)
        made.append(self.names)

    def install(self, opkg_update=False, with_restart=False):
        calls.append((self.names, "install", {"opkg_update": opkg_update, "with_restart": with_restart}))

    def __installRST__(self):
        calls.append((self.names, "__installRST__", {}))
