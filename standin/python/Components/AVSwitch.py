from Components.config import config
from enigma import getDesktop
from standin.state import state as _state

iAVSwitch = None


class AVSwitch:
    def getAspectRatioSetting(self):
        return config.av.aspectratio.value

    def getFramebufferScale(self):
        """PLi: (aspectW * fbHeight, aspectH * fbWidth); ATV: (1, 1). Only the ratio matters."""
        if _state.family == "atv":
            return (1, 1)
        aspect = self.getOutputAspect()
        fb_size = getDesktop(0).size()
        return aspect[0] * fb_size.height(), aspect[1] * fb_size.width()

    def getOutputAspect(self):
        ar = config.av.aspectratio.value
        if ar.startswith("4_3"):
            return (4, 3)
        if ar.startswith("16_10"):
            return (16, 10)
        return (16, 9)

    def setAspectRatio(self, value):
        pass
