// Methods whose behaviour is built later. Each is a weak definition: the file that builds the
// behaviour defines the same function and replaces this one at link time. Until then the key
// maps can bind them and they do nothing.
#include "zelmain.h"

#define FM_PENDING_METHOD(NAME) \
    __attribute__((weak)) py::Ref NAME(py::Call&) { return py::None(); }

namespace fm {

FM_PENDING_METHOD(ZELdialogResponse)
FM_PENDING_METHOD(ZELdialogPopUpMenuResponse)
FM_PENDING_METHOD(Menu)
FM_PENDING_METHOD(Extra)
FM_PENDING_METHOD(renameItem)
FM_PENDING_METHOD(renameReturn)
FM_PENDING_METHOD(mk_dir)
FM_PENDING_METHOD(makedirReturn)
FM_PENDING_METHOD(mk_file)
FM_PENDING_METHOD(makeFileReturn)
FM_PENDING_METHOD(extract)
FM_PENDING_METHOD(run_after)
FM_PENDING_METHOD(onFileAction)
FM_PENDING_METHOD(tryOpenMP)
FM_PENDING_METHOD(addFile)
FM_PENDING_METHOD(which_player)

// The viewer screens get their behaviour with the viewers; until then a screen of these
// classes can be opened with its constructor's values but does nothing of its own.
namespace {
void add_plain_constructor(py::ClassBuilder& cls, const char* base, const char* parameter) {
    const std::string base_name = base;
    cls.def("__init__", std::string("self, session, ") + parameter, [base_name](py::Call& c) -> py::Ref {
        py::Ref base_class = c.global(base_name.c_str());
        if (base_name == "MoviePlayer") return base_class.call("__init__", c[0], c[1], c[2]);
        return base_class.call("__init__", c[0], c[1]);
    });
}
}  // namespace

__attribute__((weak)) void add_text_viewer_methods(py::ClassBuilder& cls) {
    add_plain_constructor(cls, "Screen", "filename");
}
__attribute__((weak)) void add_image_viewer_methods(py::ClassBuilder& cls) {
    add_plain_constructor(cls, "Screen", "filename");
}
__attribute__((weak)) void add_tube_player_methods(py::ClassBuilder& cls) {
    add_plain_constructor(cls, "MoviePlayer", "service");
}
__attribute__((weak)) void add_media_info_methods(py::ClassBuilder& cls) {
    add_plain_constructor(cls, "Screen", "movie_path_filename");
}

}  // namespace fm
