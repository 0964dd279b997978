"""Image information (a separate compiled module on some images). Strings; "" when unknown.
Tests set the image version with standin.set_image_version() (or $STANDIN_IMAGE_VERSION)."""
from standin.state import state as _state


def _info(key):
    return str(_state.box_info.get(key, ""))


def getImageVersion():
    return str(_state.image_version)


def getImageBuild():
    return _info("imagebuild")


def getImageDistro():
    return _info("distro") or "openpli"


def getImageType():
    return _info("imagetype")


def getMachineBrand():
    return _info("brand")


def getMachineName():
    return _info("model")


def getMachineBuild():
    return _info("machinebuild")


def getBoxType():
    return _info("machine")


def getBrandOEM():
    return _info("brand")


def getDriverDate():
    return _info("driverdate")


def getImageArch():
    return _info("arch")


def getImageFolder():
    return _info("imagefolder")
