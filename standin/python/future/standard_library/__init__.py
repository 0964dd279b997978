"""`install_aliases()` maps Python 2 module names onto Python 3's; on Python 3 the standard
names exist already, so it only records that it was called."""
installed = 0


def install_aliases():
    global installed
    installed += 1
