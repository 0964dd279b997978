"""Keymap contexts of the host families: which action names each context binds.

The stand-in routes an action name to a bound map only through contexts that know the name,
as the host's data/keymap.xml does. Tests may add contexts (a plug-in's own keymap.xml)."""

_DIGITS = [str(i) for i in range(10)]

PLI = {
    "OkCancelActions": ["ok", "cancel"],
    "ColorActions": ["red", "green", "yellow", "blue"],
    "DirectionActions": ["up", "down", "left", "right", "upRepeated", "downRepeated", "leftRepeated",
                         "rightRepeated", "leftUp", "rightUp", "upUp", "downUp", "moveUp", "moveDown"],
    "MenuActions": ["menu"],
    "NumberActions": _DIGITS,
    "WizardActions": ["ok", "back", "up", "down", "left", "right"],
    "SetupActions": ["ok", "cancel", "left", "right", "up", "down", "save", "deleteForward",
                     "deleteBackward", "file"] + _DIGITS,
    "ShortcutActions": ["red", "yellow", "green", "blue"],
    "NavigationActions": ["top", "pageUp", "up", "first", "left", "right", "last", "down", "pageDown", "bottom"],
    "InfobarActions": ["showMovies", "showRadio", "showTv", "toggleTvRadio", "showText"],
    "InfobarEPGActions": ["showEventInfo", "showEventInfoPlugin", "showEventInfoSingleEPG", "showEventGuidePlugin"],
    "EPGSelectActions": ["timerAdd", "yellow", "blue", "red", "info", "menu", "nextBouquet", "prevBouquet",
                         "nextService", "prevService", "preview", "prevDay", "nextDay"],
    "EventViewActions": ["pageUp", "pageDown", "prevEvent", "nextEvent", "openSimilarList", "timerAdd",
                         "openPartialList", "contextMenu"],
    "EventViewEPGActions": ["openSingleServiceEPG", "openMultiServiceEPG"],
    "ChannelSelectBaseActions": ["showAllServices", "showSatellites", "showProviders", "showFavourites",
                                 "nextBouquet", "prevBouquet", "prevMarker", "nextMarker", "keyLeft",
                                 "keyRight", "keyRecord", "toggleTwoLines"],
    "InfobarSeekActions": ["seekBack", "seekFwd", "seekBackManual", "seekFwdManual", "playpauseService",
                           "pauseService", "unPauseService", "jumpPreviousMark", "jumpNextMark", "okButton",
                           "seekdef:1", "seekdef:3", "seekdef:4", "seekdef:6", "seekdef:7", "seekdef:9"],
    "MoviePlayerActions": ["leavePlayer", "leavePlayerOnExit", "channelUp", "channelDown", "movePrev",
                           "moveNext", "AudioSelection"],
    "MsgBoxActions": ["alwaysOK", "ok", "cancel"],
    "HelpActions": ["displayHelp"],
    "ListboxActions": ["up", "down", "moveUp", "moveDown", "moveTop", "moveEnd", "pageUp", "pageDown"],
    "TextEntryActions": ["deleteForward", "deleteBackward"],
    "KeyboardInputActions": ["left", "right", "home", "end", "deleteForward", "deleteBackward", "tab",
                             "toggleOverwrite", "pageUp", "pageDown"],
    "InputActions": ["left", "right"] + _DIGITS,
    "InputAsciiActions": ["gotAsciiCode"],
    "GlobalActions": ["volumeUp", "volumeDown", "volumeMute", "volumeMuteLong", "power_long", "power_down",
                      "power_up", "discrete_off", "deepstandby"],
    "InfobarShowHideActions": ["toggleShow", "toggleShowLong", "hide", "hideLong"],
    "InfobarMenuActions": ["mainMenu"],
    "InfobarExtensions": ["extensions"],
    # Contexts of the host's media player and movie list (their plug-in keymaps).
    "MediaPlayerActions": ["play", "pause", "stop", "next", "previous", "menu", "info", "shift_record",
                           "subtitles", "seekBack", "seekFwd"],
    "MovieSelectionActions": ["contextMenu", "showEventInfo", "stop", "showMovies"],
}

ATV = {
    "OkCancelActions": ["ok", "OK", "OKLong", "cancel", "close"],
    "ColorActions": ["red", "redlong", "green", "greenlong", "yellow", "yellowlong", "blue", "bluelong"],
    "DirectionActions": ["up", "down", "left", "right", "chplus", "chminus", "moveUp", "moveDown"],
    "MenuActions": ["menu", "MENU", "menuLong"],
    "WizardActions": ["ok", "back", "info", "up", "down", "left", "right"],
    "SetupActions": ["info", "menu", "ok", "cancel", "save", "left", "right", "up", "down", "deleteForward",
                     "deleteBackward", "file"] + _DIGITS,
    "ShortcutActions": ["red", "yellow", "green", "blue", "nextBouquet", "prevBouquet"],
    "EPGSelectActions": ["timerAdd", "nextService", "prevService", "nextBouquet", "prevBouquet", "menu",
                         "input_date_time", "info", "infolong", "epg", "tv", "tvlong", "red", "yellow", "blue"],
    "EventViewActions": ["pageUp", "pageDown", "prevEvent", "nextEvent", "openSimilarList", "timerAdd",
                         "info", "contextMenu"],
    "ChannelSelectBaseActions": ["showAllServices", "showSatellites", "showProviders", "showFavourites",
                                 "nextBouquet", "prevBouquet", "keyUp", "keyDown", "prevMarker", "nextMarker"],
    "MsgBoxActions": ["cancel", "select", "selectOk"],
    "HelpActions": ["cancel", "select", "displayHelp", "displayHelpLong"],
    "ListboxActions": PLI["ListboxActions"] + ["moveLeft", "moveRight"],
    "InfobarShowHideActions": ["toggleShow", "LongOKPressed", "hide"],
    "InfoBarMenuActions": ["mainMenu"],
    "InfoActions": ["info"],
}
for _k, _v in PLI.items():
    if _k not in ATV and _k not in ("InfobarMenuActions", "InfobarExtensions"):
        ATV[_k] = _v

_extra = {}


def add_context(context, actions):
    """Adds action names to a context (as a plug-in's own keymap.xml would)."""
    _extra.setdefault(context, set()).update(actions)


def reset():
    _extra.clear()


def knows(context, action):
    from standin.state import state
    table = ATV if state.family == "atv" else PLI
    return action in table.get(context, ()) or action in _extra.get(context, ())


# The remote's keys: for each key, the action it sends in each context, as the hosts'
# keymap.xml map them. Where the families name it differently, the first name that the
# family's context knows is sent. A context not listed for a key (a plug-in's own keymap.xml)
# gets the action of the key's own name, if it knows one.
_ARROWS = {
    key: {"DirectionActions": [key], "WizardActions": [key], "SetupActions": [key], "NavigationActions": [key],
          "ListboxActions": [move], "KeyboardInputActions": [key] if key in ("left", "right") else [],
          "InputActions": [key] if key in ("left", "right") else []}
    for key, move in (("up", "moveUp"), ("down", "moveDown"), ("left", "pageUp"), ("right", "pageDown"))}

KEYS = dict(_ARROWS, **{
    "ok": {"OkCancelActions": ["ok"], "WizardActions": ["ok"], "SetupActions": ["ok"], "MsgBoxActions": ["ok", "select"],
           "InfobarShowHideActions": ["toggleShow"], "InfobarSeekActions": ["okButton"]},
    "exit": {"OkCancelActions": ["cancel"], "WizardActions": ["back"], "SetupActions": ["cancel"],
             "MsgBoxActions": ["cancel"], "HelpActions": ["cancel"], "InfobarShowHideActions": ["hide"],
             "MoviePlayerActions": ["leavePlayerOnExit"]},
    "menu": {"MenuActions": ["menu"], "EPGSelectActions": ["menu"], "SetupActions": ["menu"],
             "MediaPlayerActions": ["menu"], "InfobarMenuActions": ["mainMenu"], "InfoBarMenuActions": ["mainMenu"]},
    "info": {"EPGSelectActions": ["info"], "WizardActions": ["info"], "SetupActions": ["info"],
             "EventViewActions": ["info"], "InfoActions": ["info"], "MediaPlayerActions": ["info"],
             "InfobarEPGActions": ["showEventInfo"], "MovieSelectionActions": ["showEventInfo"]},
    "channelup": {"NavigationActions": ["pageUp"], "EventViewActions": ["pageUp"], "ListboxActions": ["pageUp"],
                  "EPGSelectActions": ["nextBouquet"], "ShortcutActions": ["nextBouquet"],
                  "ChannelSelectBaseActions": ["nextBouquet"], "MoviePlayerActions": ["channelUp"]},
    "channeldown": {"NavigationActions": ["pageDown"], "EventViewActions": ["pageDown"],
                    "ListboxActions": ["pageDown"], "EPGSelectActions": ["prevBouquet"],
                    "ShortcutActions": ["prevBouquet"], "ChannelSelectBaseActions": ["prevBouquet"],
                    "MoviePlayerActions": ["channelDown"]},
    "help": {"HelpActions": ["displayHelp"]},
    "play": {"MediaPlayerActions": ["play"], "InfobarSeekActions": ["playpauseService"]},
    "pause": {"MediaPlayerActions": ["pause"], "InfobarSeekActions": ["pauseService"]},
    "stop": {"MediaPlayerActions": ["stop"], "MovieSelectionActions": ["stop"]},
    "text": {"InfobarActions": ["showText"]},
})
for _colour in ("red", "green", "yellow", "blue"):
    KEYS[_colour] = {c: [_colour] for c in ("ColorActions", "ShortcutActions", "EPGSelectActions")}
for _digit in _DIGITS:
    KEYS[_digit] = {c: [_digit] for c in ("NumberActions", "SetupActions", "InputActions")}


def key_action(context, key):
    """The action the remote's `key` sends in `context`, or None where it sends none."""
    names = KEYS[key].get(context)
    if names is None:
        names = [key] if context not in PLI and context not in ATV else []
    for name in names:
        if knows(context, name):
            return name
    return None


def press_key(key):
    """Sends the remote's `key` to the bound key maps in dispatch order, each through its
    context's action for the key, as the host does. Returns the action that a map took, or
    None when none did."""
    from enigma import eActionMap
    amap = eActionMap.getInstance()
    for context, fn in amap.ordered():
        action = key_action(context, key)
        if action is None or not amap.is_bound(context, fn):
            continue
        if fn(context, action):
            return action
    return None
