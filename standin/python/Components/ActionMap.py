from enigma import eActionMap
from Tools.KeyBindings import queryKeyBinding
from standin.state import state as _state


class ActionMap:
    def __init__(self, contexts=None, actions=None, prio=0):
        self.actions = actions or {}
        self.contexts = contexts or []
        self.prio = prio
        self.p = eActionMap.getInstance()
        self.bound = False
        self.exec_active = False
        self.enabled = True
        unknown = list(self.actions.keys())
        for action in unknown[:]:
            for context in self.contexts:
                if queryKeyBinding(context, action):
                    unknown.remove(action)
                    break
        if unknown:
            print("[ActionMap] Keymap(s) '%s' -> Undefined action(s) '%s'." % (", ".join(self.contexts), ", ".join(unknown)))

    def setEnabled(self, enabled):
        self.enabled = enabled
        self.checkBind()

    def doBind(self):
        if not self.bound:
            for ctx in self.contexts:
                self.p.bindAction(ctx, self.prio, self.action)
            self.bound = True

    def doUnbind(self):
        if self.bound:
            for ctx in self.contexts:
                self.p.unbindAction(ctx, self.action)
            self.bound = False

    def checkBind(self):
        if self.exec_active and self.enabled:
            self.doBind()
        else:
            self.doUnbind()

    def execBegin(self):
        self.exec_active = True
        self.checkBind()

    def execEnd(self):
        self.exec_active = False
        self.checkBind()

    def action(self, contexts, action):
        if action in self.actions:
            res = self.actions[action]()
            if res is not None:
                return res
            return 1
        if _state.family != "atv":
            print("[ActionMap] unknown action %s/%s! typo in keymap?" % (contexts, action))
        return 0

    def destroy(self):
        pass


class NumberActionMap(ActionMap):
    def action(self, contexts, action):
        if action in ("1", "2", "3", "4", "5", "6", "7", "8", "9", "0") and action in self.actions:
            res = self.actions[action](int(action))
            if res is not None:
                return res
            return 1
        return ActionMap.action(self, contexts, action)


class HelpableActionMap(ActionMap):
    """Actions may be fn or (fn, helpText); an entry goes into parent.helpList."""

    def __init__(self, parent, contexts, actions=None, prio=0, description=None):
        if isinstance(contexts, str):
            contexts = [contexts]
        actions = actions or {}
        adict = {}
        for context in contexts:
            alist = []
            for (action, funchelp) in actions.items():
                if queryKeyBinding(context, action):
                    if isinstance(funchelp, tuple):
                        alist.append((action, funchelp[1]))
                        adict[action] = funchelp[0]
                    else:
                        alist.append((action, None))
                        adict[action] = funchelp
            parent.helpList.append((self, context, alist))
        for (action, funchelp) in actions.items():
            if action not in adict:
                adict[action] = funchelp[0] if isinstance(funchelp, tuple) else funchelp
        ActionMap.__init__(self, contexts, adict, prio)


class HelpableNumberActionMap(NumberActionMap, HelpableActionMap):
    def __init__(self, parent, contexts, actions=None, prio=0, description=None):
        HelpableActionMap.__init__(self, parent, contexts, actions, prio, description)
