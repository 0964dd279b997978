// Reading a text file in its detected encoding and writing it back safely, for the text viewer.
#pragma once
#include <string>

#include "pyglue.h"

namespace fm::view {

// How a text file was read, so that it can be written back the same way.
struct TextEncoding {
    py::Ref name;           // the codec the file was decoded with; None for the default encoding
    std::string bom;        // the byte-order mark the file began with ("" when none)
};

// Reads the whole file as bytes and asks the character-set detector for its encoding.
// Throws the Python error when the file cannot be read.
TextEncoding detect_encoding(const py::Call& c, const py::Ref& path);

// The bytes to write for `text`: in the encoding the file was read in, keeping (never adding
// or dropping) its byte-order mark; in UTF-8 when that encoding cannot hold the text.
py::Ref encode_like_original(const TextEncoding& enc, const py::Ref& text);


}  // namespace fm::view
