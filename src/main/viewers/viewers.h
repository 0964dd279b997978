// The viewers: the file dispatch of ZELmain (which viewer or question a selected file gets) and
// the screens it opens: the text viewer, the picture viewer, the media information and the
// movie player that music files open in. Each screen file registers its own methods on the
// class the module set-up makes.
//
// Every method body takes the bound call (c[0] is the screen, then the parameters in the order
// of the method's signature); module-level names are read through c.global(...) when used.
#pragma once
#include "file_manager.h"
#include "pyglue.h"

#include <string>

namespace fm::viewers {

// ---- methods of ZELmain: the file dispatch (file_dispatch.cpp) --------------------------------
py::Ref onFileAction(py::Call&);
py::Ref tryOpenMP(py::Call&);
py::Ref addFile(py::Call&);
py::Ref which_player(py::Call&);  // stored as _which_player

// ---- the viewer screens -----------------------------------------------------------------------
// Each adds its methods to the class being built (the set-up has already put skinfile and skin
// on it, where the screen has a layout).
void add_text_viewer_methods(py::ClassBuilder& cls);     // ZELPreviewTextFile (text_viewer.cpp)
void add_picture_viewer_methods(py::ClassBuilder& cls);  // ZELPreviewImageFile (picture_viewer.cpp)
void add_tube_player_methods(py::ClassBuilder& cls);     // TubePlayer (tube_player.cpp)
void add_media_info_methods(py::ClassBuilder& cls);      // ZELMediaInfo (media_info.cpp)

// ---- shared within the viewers ----------------------------------------------------------------
// The last path component (the text after the last "/"; all of it without one).
inline std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How a text file was read, so that it can be written back the same way (text_encoding.cpp).
struct TextEncoding {
    py::Ref name;     // the codec the file was decoded with; None for the default encoding
    std::string bom;  // the byte-order mark the file began with ("" when none)
};

// Reads the whole file as bytes and asks the character-set detector for its encoding.
// Throws the Python error when the file cannot be read.
TextEncoding detect_encoding(const py::Call& c, const py::Ref& path);

// The bytes to write for `text`: in the encoding the file was read in, keeping (never adding
// or dropping) its byte-order mark; in UTF-8 when that encoding cannot hold the text.
py::Ref encode_like_original(const TextEncoding& enc, const py::Ref& text);

}  // namespace fm::viewers
