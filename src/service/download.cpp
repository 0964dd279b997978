// download_subtitles: fetches one entry of the search result into "<tmp_sub_dir>/<name>.srt".
#include "bounded_get.h"
#include "hostkit.h"
#include "seeker.h"

namespace seeker {

namespace {

// Connection and per-read time-out of the download, in seconds.
constexpr double kDownloadTimeout = 20;

// How a subtitle is stored. The folder is usually a shared temporary one: a link planted at the
// subtitle's name is replaced, never followed. The subtitle is a new file each time (nothing of
// an earlier one is kept, its permissions neither) and needs no flush to the disk.
const hostkit::FileWrite kSubtitleFile{hostkit::AtLink::replace, py::Ref(), false};

py::Ref result(bool saved, const py::Ref& language, const py::Ref& path) {
    return py::tuple({py::boolean(saved), language, path});
}

void say(const py::Call& c, const std::string& text) {
    py::print(py::str(c.global("seeker_name").str() + text));
}

// An answer is an error page when its first kilobyte holds an <html tag, or when the answer is
// HTML (by its content type, or a body that opens with a tag) and speaks of an error or a bad
// gateway. Plain subtitles whose dialogue contains "error" ("terror", "Error 404: love not
// found") are real subtitles and pass.
bool is_error_page(const py::Ref& response, const py::Ref& content) {
    py::Ref head = content.slice(0, 1024).call("decode", "utf-8", "ignore").call("lower");
    if (head.contains(py::str("<html"))) return true;
    bool has_error_words = head.contains(py::str("bad gateway")) || head.contains(py::str("error"));
    if (!has_error_words) return false;
    py::Ref content_type = py::str(response.attr("headers").call("get", "content-type", "").str()).call("lower");
    if (content_type.contains(py::str("html"))) return true;
    py::Ref opens_with_tag = py::import("re").call("match", "[\\s\\ufeff]*<[!?a-z]", head);
    return !opens_with_tag.is_none();
}

// Fetches `url` into `stored`, bounded in size and time, and gives the call's result: saved or
// not, the language, the stored path.
py::Ref fetch_into(const py::Call& c, const py::Ref& url, const py::Ref& language, const py::Ref& stored) {
    // The address as console text; characters without a UTF-8 form (a lone surrogate from the
    // server's answer) are shown escaped rather than failing the call.
    const std::string link = url.call("encode", "utf-8", "backslashreplace").as_bytes();

    try {
        // Subtitles are small: the answer is bounded in size, and the whole download in time.
        webkit::Bounds bounds{kDownloadTimeout, c.global("DOWNLOAD_DEADLINE").as_double(),
                              c.global("DOWNLOAD_MAX_BYTES").as_long()};
        py::Ref response = webkit::bounded_get(c.globals(), c.global("requests"), url, c.global("headers"), bounds);
        long long status = response.attr("status_code").as_long();
        if (status >= 400) {
            say(c, " - HTTP Error " + std::to_string(status) + " for " + link);
            return result(false, language, py::str(""));
        }
        py::Ref content = response.attr("content");
        if (is_error_page(response, content)) {
            say(c, " - Server returned HTML error for " + link);
            return result(false, language, py::str(""));
        }
        hostkit::replace_file_content(stored, content, kSubtitleFile);
        say(c, " - Info: Subtitle file successfully saved at " + stored.str());
        return result(true, language, stored);
    } catch (const py::Error& e) {
        py::Ref request_error = c.global("requests").attr("exceptions").attr("RequestException");
        if (e.matches(request_error)) {
            say(c, " - Error: Request exception occurred - " + e.value().str() + " for " + link);
            return result(false, py::str(""), py::str(""));
        }
        if (!hostkit::is_ordinary(e)) throw;
        say(c, " - Error: Unknown exception occurred - " + e.value().str() + " for " + link);
        return result(false, py::str(""), py::str(""));
    }
}

// download_subtitles(subtitles_list, pos, zip_subs, tmp_sub_dir, sub_folder, session_id).
py::Ref download_subtitles(py::Call& c) {
    // c[2] zip_subs, c[4] sub_folder and c[5] session_id are not used.
    py::Ref entry = c[0].item(c[1]);
    py::Ref url = entry.call("get", "link");
    py::Ref language = entry.call("get", "language_name", "");
    py::Ref name = entry.call("get", "filename", "");

    if (!url.truthy() || !url.call("startswith", "http").truthy()) {
        say(c, " - Error: Invalid or missing download URL.");
        return result(false, py::str(""), py::str(""));
    }

    // Only the last path component of the entry's name is used, so the file always lands
    // directly in tmp_sub_dir ("../x" or "a/b" cannot lead elsewhere).
    py::Ref os_path = c.global("os").attr("path");
    py::Ref base = os_path.call("basename", py::builtin("str")(name));
    // Joined in Python: a name that can never be a file name (a lone surrogate) fails when the
    // file is written, as one with a NUL byte does.
    py::Ref stored = os_path.call("join", c[3], base + ".srt");
    return fetch_into(c, url, language, stored);
}

}  // namespace

void define_download(const py::Ref& g) {
    const char* sig = "subtitles_list, pos, zip_subs, tmp_sub_dir, sub_folder, session_id";
    py::ModuleBuilder(g).def("download_subtitles", sig, download_subtitles);
}

}  // namespace seeker
