from standin import keymaps as _keymaps


def queryKeyBinding(context, action):
    """Keys bound to action in context: here a one-item list when the keymap knows it."""
    return [action] if _keymaps.knows(context, action) else []


def getKeyDescription(key):
    return None
