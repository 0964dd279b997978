class HelpableScreen:
    def __init__(self):
        pass

    def showHelp(self):
        pass
