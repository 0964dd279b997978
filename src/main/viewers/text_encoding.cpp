// Reading a text file in its detected encoding and writing it back the same way, for the text
// viewer.
#include "viewers.h"

namespace fm::viewers {

namespace {

const char* const kBoms[] = {
    "\x00\x00\xfe\xff",  // UTF-32 big-endian
    "\xff\xfe\x00\x00",  // UTF-32 little-endian
    "\xef\xbb\xbf",      // UTF-8
    "\xfe\xff",          // UTF-16 big-endian
    "\xff\xfe",          // UTF-16 little-endian
};
const size_t kBomSizes[] = {4, 4, 3, 2, 2};

std::string leading_bom(const std::string& data) {
    for (size_t i = 0; i < sizeof(kBomSizes) / sizeof(kBomSizes[0]); ++i) {
        if (data.size() >= kBomSizes[i] && data.compare(0, kBomSizes[i], kBoms[i], kBomSizes[i]) == 0)
            return std::string(kBoms[i], kBomSizes[i]);
    }
    return std::string();
}

// The codec to encode with and the bytes to put in front, for a file read with `codec_name`
// (Python's normalised codec name) that began with `bom`.
std::pair<std::string, std::string> writer_for(const std::string& codec_name, const std::string& bom) {
    if (codec_name == "utf-8-sig") return {"utf-8", bom == "\xef\xbb\xbf" ? bom : std::string()};
    if (codec_name == "utf-16" || codec_name == "utf-32") {
        // The decoder took the byte order from the mark (little-endian without one), and the
        // mark itself is not part of the text: write the same order and the same mark.
        const bool big = !bom.empty() && (bom[0] == '\xfe' || bom[0] == '\x00');
        return {codec_name + (big ? "-be" : "-le"), bom};
    }
    return {codec_name, std::string()};
}

}  // namespace

TextEncoding detect_encoding(const py::Call& c, const py::Ref& path) {
    py::Ref data = py::read_file(path, "rb");
    TextEncoding enc;
    // Only the first bytes can hold a mark: the file's content is not copied for it.
    enc.bom = leading_bom(data.slice(0, 4).as_bytes());
    py::Ref result = c.global("cchardet").call("detect", data);
    enc.name = result.call("get", "encoding");
    // A detector that names UTF-8 for a file with the UTF-8 mark: read it without the mark, so
    // the first line does not start with it (it is written back all the same).
    if (enc.bom == "\xef\xbb\xbf" && enc.name.is_str()) {
        try {
            if (py::import("codecs").call("lookup", enc.name).attr("name").str() == "utf-8")
                enc.name = py::str("utf-8-sig");
        } catch (const py::Error& e) {
            if (!e.matches(py::exc::LookupError)) throw;
        }
    }
    return enc;
}

py::Ref encode_like_original(const TextEncoding& enc, const py::Ref& text) {
    std::string codec_name;
    if (enc.name && !enc.name.is_none())
        codec_name = py::import("codecs").call("lookup", enc.name).attr("name").str();
    else
        codec_name = py::import("locale").call("getpreferredencoding", false).str();
    auto writer = writer_for(codec_name, enc.bom);
    try {
        py::Ref body = text.call("encode", writer.first);
        return py::bytes(writer.second + body.as_bytes());
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::UnicodeError) && !e.matches(py::exc::LookupError)) throw;
        return text.call("encode", "utf-8");
    }
}

}  // namespace fm::viewers
