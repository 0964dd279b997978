// The method table of ZELmain. It stands here, apart from the bodies, because the class
// dictionary's order interleaves the methods of all three folders.
#include "browser/browser.h"
#include "file_manager.h"
#include "operations/operations.h"
#include "viewers/viewers.h"

namespace fm {
namespace {

// Every method of ZELmain, in the order the class defines them.
const hostkit::MethodRow kZELmainMethods[] = {
    {"__init__", "self, session", browser::ZELmain_init},
    // The message box, with the screen's own record of whether it asks Yes/No.
    {"ZELdialogStart", hostkit::kMessageBoxStartSignature, hostkit::message_box_start},
    {"ZELdialogStop", "self", hostkit::message_box_stop},
    {"ZELdialogResponse", "self", operations::ZELdialogResponse},
    {"ZELdialogPopUpMenuStart",
     "self, rows=1, text_in_rows=[], height=60, width=0, pos_left=0, pos_top=0, width_offset=0",
     browser::ZELdialogPopUpMenuStart},
    {"ZELdialogPopUpMenuStop", "self", browser::ZELdialogPopUpMenuStop},
    {"ZELdialogPopUpMenuResponse", "self", operations::ZELdialogPopUpMenuResponse},
    // pre: the list [''] + [x + 'i' for x in 'KMGTPEZY'] written out, a list of constants
    // that is made without evaluating Python source.
    {"human_size", "self, n, pow=0, b=1024, u='B', pre=['', 'Ki', 'Mi', 'Gi', 'Ti', 'Pi', 'Ei', 'Zi', 'Yi']",
     operations::human_size},
    {"Menu", "self", operations::Menu},
    {"layoutFinished", "self", browser::layoutFinished},
    {"__onClose", "self", browser::onClose},
    {"Extra", "self", operations::Extra},
    {"keyRight", "self", browser::keyRight},
    {"keyLeft", "self", browser::keyLeft},
    {"pageUp", "self", browser::pageUp},
    {"pageDown", "self", browser::pageDown},
    {"keyUp", "self", browser::keyUp},
    {"keyDown", "self", browser::keyDown},
    {"start_animate", "self, text", browser::start_animate},
    {"sleep_animate", "self, sec=1, text=''", browser::sleep_animate},
    {"animate_text", "self, vrti=False, text=''", browser::animate_text},
    {"renameItem", "self", operations::renameItem},
    {"renameReturn", "self, vrati", operations::renameReturn},
    {"mk_dir", "self", operations::mk_dir},
    {"makedirReturn", "self, vrati", operations::makedirReturn},
    {"mk_file", "self", operations::mk_file},
    {"makeFileReturn", "self, vrati", operations::makeFileReturn},
    {"calculateSize", "self", operations::calculateSize},
    {"doRefresh", "self, seconds=1, auto_refresh=False", operations::doRefresh},
    {"newRefresh", "self, seconds=0.5", operations::newRefresh},
    {"ok", "self", browser::ok},
    {"onFileAction", "self", viewers::onFileAction},
    {"tryOpenMP", "self, noCreate=False", viewers::tryOpenMP},
    {"addFile", "self, file, doPlay=False, naslov=''", viewers::addFile},
    {"_which_player", "self", viewers::which_player},
    {"cancel", "self", operations::cancel},
    {"About", "self", operations::About},
    {"getPluginVersion", "self", operations::getPluginVersion},
    {"Info", "self", operations::Info},
    {"is_mounted_safe", "self, path", browser::is_mounted_safe},
    {"dajConfig", "self", browser::dajConfig},
    {"writeNivrarCloud", "self", operations::writeNivrarCloud},
    {"restartMe", "self", operations::restartMe},
    {"config", "self", browser::config},
    {"doCheckUpdate", "self", operations::doCheckUpdate},
    {"askToUpdate", "self", operations::askToUpdate},
    {"doUpdate", "self, callback=None", operations::doUpdate},
    {"extract", "self, filename, target", operations::extract},
    {"run_after", "self", operations::run_after},
    {"execute", "self, cmd", operations::execute},
    {"ZELdialogFileInfoStart", "self, filename, useWebInfo, extension", browser::ZELdialogFileInfoStart},
    {"ZELdialogFileInfoStop", "self", browser::ZELdialogFileInfoStop},
    {"ZELdialogArchiverViewerStart", "self, filename, mode", browser::ZELdialogArchiverViewerStart},
    {"ZELdialogArchiverViewerStop", "self", browser::ZELdialogArchiverViewerStop},
    {"_ensure_rclone_fuse", "self", operations::ensure_rclone_fuse},
};

}  // namespace

void add_zelmain_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kZELmainMethods); }

}  // namespace fm
