// Module functions not tied to one screen: the temporary picture folder, text extraction, the
// parallel picture download and the picture list row.
#include "imdb.h"
#include "pictures.h"

namespace imdb {
namespace {

const char* const kBlankPicture = IMDB_PLUGIN_FOLDER "/skin/images/blank.png";

// The folder is shared ground in /tmp: anything at its name but a folder of our own (a link,
// a file, a folder of another user with pictures of its own) is removed and the folder made
// anew, readable by its owner only. When no such folder can be had, one console line says why;
// the pictures then fail as failed downloads do (pictures.h).
py::Ref createTempdir(py::Call& c) {
    const std::string why = pictures::make_own_folder(c.global("os"), c.global("shutil"));
    if (!why.empty())
        console({py::str(" - no picture folder of our own at "), py::str(pictures::kFolder), py::str(": "),
                 py::str(why)});
    return py::None();
}

// Removes the folder only when the name is a folder itself; a link at the name is not followed
// (the next createTempdir replaces it), a file is left alone.
py::Ref obrisiTMP(py::Call& c) {
    py::Ref os = c.global("os");
    const char* folder = pictures::kFolder;
    if (os.attr("path").call("isdir", folder).truthy() && !os.attr("path").call("islink", folder).truthy())
        c.global("shutil").call("rmtree", folder);
    return py::None();
}

// All matches of the pattern, dot-all; [""] when none; [] when the search itself fails.
py::Ref all_matches(py::Call& c, const py::Ref& pattern, const py::Ref& text) {
    py::Ref found = py::list({});
    hostkit::ignore_errors([&] {
        py::Ref re = c.global("re");
        py::Ref matches = re.call("findall", pattern, text, re.attr("S"));
        found = matches.len() == 0 ? py::list({py::str("")}) : matches;
    });
    return found;
}

py::Ref findres(py::Call& c) { return all_matches(c, c[0], c[1]).item(0); }

py::Ref listfor(py::Call& c) { return all_matches(c, c[0], c[1]); }

// Python's `out = ""; for e in list: out = out + e + ", "`, in linear time: while the text and
// the elements are plain str (the usual case) the pieces are kept and joined once, which gives
// the same text; any other element takes the additions themselves, with their own results and
// errors, on the text so far.
py::Ref visak(py::Call& c) {
    const py::Ref str_type = py::builtin("str");
    const py::Ref separator = py::str(", ");
    py::Ref out = py::str("");
    std::vector<py::Ref> pieces;  // what follows `out` (a plain str) in the text so far
    auto joined = [&] {
        if (pieces.empty()) return out;
        pieces.insert(pieces.begin(), out);
        py::Ref text = py::str("").call("join", py::list(pieces));
        pieces.clear();
        return text;
    };
    for (const py::Ref& element : c[0]) {
        if (element.type().is(str_type) && (!pieces.empty() || out.type().is(str_type))) {
            pieces.push_back(element);
            pieces.push_back(separator);
        } else {
            out = joined() + element + separator;
        }
    }
    return joined();
}

py::Ref find_between(py::Call& c) {
    py::Ref between = py::str("");
    hostkit::ignore_errors(
        [&] { between = c[0].call("split", c[1]).item(1).call("split", c[2]).item(0); });
    return between;
}

// Downloads one (path, address) entry unless something exists at the path already, bounded as
// the screens' picture downloads are (pictures.h): the body goes to a temporary file
// beside the path, renamed into place only when complete, so a broken download is never taken
// for a finished picture later. An answer other than 200 leaves no file; a failure raises.
py::Ref fetch_url(py::Call& c) {
    auto [path, url] = py::unpack<2>(c[0]);
    if (c.global("os").attr("path").call("exists", path).truthy()) return path;
    download_if_found(c, url, path);
    return path;
}

py::Ref skini_slike(py::Call& c) {
    py::Ref pool = c.global("ThreadPool")(8);
    // A failed download stops the others (the pool is ended); otherwise the pool is closed.
    auto stop_pool = py::on_scope_exit([&] { pool.call("terminate"); });
    // Each path is printed as its download ends, not when all have ended.
    for (const py::Ref& path : pool.call("imap_unordered", c.global("fetch_url"), c[0]))
        hostkit::ignore_errors([&] { py::print(path); });  // a console that cannot print stops nothing
    stop_pool.dismiss();
    pool.call("close");
    return py::None();
}

// buildListWithImage(image, par1, par2='', ..., par22=''): a list row, the picture followed by
// its texts.
constexpr size_t kListRowValues = 22;

py::Ref buildListWithImage(py::Call& c) {
    py::Ref image = c[0];
    bool present = false;
    hostkit::ignore_errors([&] { present = c.global("os").attr("path").call("exists", image).truthy(); });
    if (!present) image = py::str(kBlankPicture);
    std::vector<py::Ref> row{c.global("LoadPixmap")(py::kw("path", image), py::kw("cached", true))};
    for (size_t i = 1; i <= kListRowValues; ++i) row.push_back(c[i]);
    return py::tuple(row);
}

std::string list_signature() {
    std::string s = "image, par1";
    for (size_t i = 2; i <= kListRowValues; ++i) s += ", par" + std::to_string(i) + "=''";
    return s;
}

}  // namespace

void define_utilities_first(const py::Ref& g) {
    py::ModuleBuilder(g)
        .def("obrisiTMP", "", obrisiTMP)
        .def("createTempdir", "", createTempdir)
        .def("findres", "str, res", findres)
        .def("listfor", "str, list", listfor)
        .def("visak", "list", visak);
}

void define_utilities_second(const py::Ref& g) {
    py::ModuleBuilder(g)
        // Time limit of each wait of one picture download, in seconds (a server that never
        // answers would otherwise hold its worker and the caller for good).
        .attr("DOWNLOAD_TIMEOUT", py::integer(30))
        .def("skini_slike", "list", skini_slike)
        .def("fetch_url", "entry", fetch_url)
        .def("buildListWithImage", list_signature(), buildListWithImage)
        .def("find_between", "text, start, end", find_between);
}

}  // namespace imdb
