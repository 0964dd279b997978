class PluginComponent:
    """Registered plug-in descriptors. The stand-in does not scan plug-in folders: tests add
    descriptors with addPlugin() (or standin.register_plugins(module.Plugins(path=...)))."""

    def __init__(self):
        self.pluginList = []

    def addPlugin(self, plugin):
        self.pluginList.append(plugin)

    def removePlugin(self, plugin):
        if plugin in self.pluginList:
            self.pluginList.remove(plugin)

    def clearPluginList(self):
        self.pluginList = []

    def getPlugins(self, where):
        if not isinstance(where, list):
            where = [where]
        res = [p for p in self.pluginList if any(w in p.where for w in where)]
        res.sort(key=lambda p: (p.weight, p.name))
        return res

    def getPluginsForMenu(self, menuid):
        from Plugins.Plugin import PluginDescriptor
        res = []
        for plugin in self.getPlugins(PluginDescriptor.WHERE_MENU):
            res += plugin(menuid)
        return res


plugins = PluginComponent()
