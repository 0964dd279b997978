// Module functions not tied to one screen: the temporary picture folder, text extraction, the
// parallel picture download and the picture list row.
#include "imdb.h"

namespace imdb {
namespace {

const char* const kTempDir = "/tmp/zelimdb";
constexpr long kTempDirMode = 0700;  // the pictures are the user's alone
const char* const kBlankPicture = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/blank.png";

// True when the name holds a folder of our own; its permissions are then narrowed to the owner.
// The folder is opened without following a link at the name, so what is checked and changed is
// the folder itself.
bool keep_own_folder(const py::Ref& os) {
    py::Ref fd;
    try {
        fd = os.call("open", kTempDir, os.attr("O_RDONLY").as_long() | os.attr("O_DIRECTORY").as_long() |
                                           os.attr("O_NOFOLLOW").as_long());
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;
        return false;  // missing, a link, or no folder
    }
    auto close_fd = py::on_scope_exit([&] { os.call("close", fd); });
    py::Ref st = os.call("fstat", fd);
    if (st.attr("st_uid").as_long() != os.call("geteuid").as_long()) return false;
    if ((st.attr("st_mode").as_long() & 0777) != kTempDirMode) os.call("fchmod", fd, kTempDirMode);
    return true;
}

// Removes whatever is at the name without following it: a folder with everything in it (links
// inside are removed, not followed), anything else by unlinking the name itself.
void remove_name(const py::Ref& os, const py::Ref& shutil) {
    py::Ref st;
    try {
        st = os.call("lstat", kTempDir);
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::FileNotFoundError)) throw;
        return;
    }
    if (py::import("stat").call("S_ISDIR", st.attr("st_mode")).truthy())
        shutil.call("rmtree", kTempDir);
    else
        os.call("unlink", kTempDir);
}

// The folder is shared ground in /tmp: anything at its name but a folder of our own (a link,
// a file, a folder of another user with pictures of its own) is removed and the folder made
// anew, readable by its owner only. Operating-system errors are ignored, as for a folder that
// exists already.
py::Ref createTempdir(py::Call& c) {
    py::Ref os = c.global("os");
    try {
        if (!keep_own_folder(os)) {
            remove_name(os, c.global("shutil"));
            os.call("makedirs", kTempDir, kTempDirMode);
        }
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;
    }
    return py::None();
}

// Removes the folder only when the name is a folder itself; a link at the name is not followed
// (the next createTempdir replaces it), a file is left alone.
py::Ref obrisiTMP(py::Call& c) {
    py::Ref os = c.global("os");
    if (os.attr("path").call("isdir", kTempDir).truthy() && !os.attr("path").call("islink", kTempDir).truthy())
        c.global("shutil").call("rmtree", kTempDir);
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

py::Ref visak(py::Call& c) {
    py::Ref out = py::str("");
    for (const py::Ref& element : c[0]) out = out + element + ", ";
    return out;
}

py::Ref find_between(py::Call& c) {
    py::Ref between = py::str("");
    hostkit::ignore_errors(
        [&] { between = c[0].call("split", c[1]).item(1).call("split", c[2]).item(0); });
    return between;
}

// Downloads one (path, address) entry unless something exists at the path already; the body
// is streamed to the file. A download that fails midway leaves no partial file behind, so a
// later call fetches it again.
py::Ref fetch_url(py::Call& c) {
    auto [path, url] = py::unpack<2>(c[0]);
    py::Ref os = c.global("os");
    if (os.attr("path").call("exists", path).truthy()) return path;

    py::Ref answer = c.global("requests").call("get", url, py::kw("stream", true),
                                               py::kw("timeout", c.global("DOWNLOAD_TIMEOUT")));
    if (answer.attr("status_code").as_long() == 200) {
        // The picture is written to a temporary file beside it and renamed into place only when
        // it is complete, so a broken download is never taken for a finished picture later.
        // It is created afresh (never through something already there) with the permissions
        // an ordinary creation gives a file.
        py::Ref partial = join({os.call("fspath", path), py::str("."), os.call("urandom", 6).call("hex"), py::str(".part")});
        py::Ref f = py::builtin("open")(partial, "xb");
        // On any failure the partial file goes again; the error that stopped the download is the
        // one the caller gets.
        auto remove_partial = py::on_scope_exit([&] { os.call("remove", partial); });
        long long written = 0;
        py::closing(f, [&](const py::Ref& file) {
            for (const py::Ref& data : answer) {
                written += data.len();
                file.call("write", data);
            }
        });
        // A connection that ends early is not always reported by the HTTP client: compare with
        // the announced length when the body was sent as it is stored.
        py::Ref response_headers = answer.attr("headers");
        py::Ref announced = response_headers.call("get", "content-length");
        if (!announced.is_none() && response_headers.call("get", "content-encoding").is_none()) {
            long long expected = py::builtin("int")(announced).as_long();
            if (written != expected)
                py::raise(c.global("requests").attr("exceptions").attr("ConnectionError"),
                          "incomplete download of " + url.str() + ": " + std::to_string(written) + " of " +
                              std::to_string(expected) + " bytes");
        }
        os.call("replace", partial, path);
        remove_partial.dismiss();
    }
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

py::Ref buildListWithImage(py::Call& c) {
    py::Ref image = c[0];
    bool present = false;
    hostkit::ignore_errors([&] { present = c.global("os").attr("path").call("exists", image).truthy(); });
    if (!present) image = py::str(kBlankPicture);
    std::vector<py::Ref> row{c.global("LoadPixmap")(py::kw("path", image), py::kw("cached", true))};
    for (size_t i = 1; i <= 22; ++i) row.push_back(c[i]);
    return py::tuple(row);
}

std::string list_signature() {
    std::string s = "image, par1";
    for (int i = 2; i <= 22; ++i) s += ", par" + std::to_string(i) + "=''";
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
        // Time limit of one picture download, in seconds (a server that never answers would
        // otherwise hold its worker and the caller for good).
        .attr("DOWNLOAD_TIMEOUT", py::integer(30))
        .def("skini_slike", "list", skini_slike)
        .def("fetch_url", "entry", fetch_url)
        .def("buildListWithImage", list_signature(), buildListWithImage)
        .def("find_between", "text, start, end", find_between);
}

}  // namespace imdb
