class Language:
    def __init__(self):
        self.activeLanguage = "en_EN"
        self.callbacks = []

    def getLanguage(self):
        return self.activeLanguage

    def getActiveLanguage(self):
        return self.activeLanguage

    def activateLanguage(self, index):
        self.activeLanguage = index
        for fn in list(self.callbacks):
            fn()

    def addCallback(self, callback):
        self.callbacks.append(callback)

    def getLanguageList(self):
        return [("en_EN", ("English", "en", "EN", "UTF-8"))]

    def getActiveCatalog(self):
        return self.activeLanguage


language = Language()
