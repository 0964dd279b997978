// Module functions not tied to one screen: the temporary picture folder, text extraction, the
// parallel picture download and the picture list row.
#include "imdb.h"

namespace imdb {
namespace {

const char* const kTempDir = "/tmp/zelimdb";
const char* const kBlankPicture = "/usr/lib/enigma2/python/Plugins/Extensions/IMDbZEL/skin/images/blank.png";

// Runs f on each item of a Python iterable as the iteration yields it (results that arrive one
// by one are handled at once, not collected first).
template <class F> void for_each_item(const py::Ref& iterable, F f) {
    py::Ref it = py::builtin("iter")(iterable);
    for (;;) {
        PyObject* item = PyIter_Next(it.get());
        if (!item) {
            if (PyErr_Occurred()) py::throw_pending();
            return;
        }
        f(py::Ref::steal(item));
    }
}

py::Ref createTempdir(py::Call& c) {
    try {
        c.global("os").call("makedirs", kTempDir);
    } catch (const py::Error& e) {
        if (!e.matches(PyExc_OSError)) throw;
    }
    return py::None();
}

py::Ref obrisiTMP(py::Call& c) {
    if (c.global("os").attr("path").call("isdir", kTempDir).truthy()) c.global("shutil").call("rmtree", kTempDir);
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

py::Ref findres(py::Call& c) { return all_matches(c, c[0], c[1]).item(static_cast<Py_ssize_t>(0)); }

py::Ref listfor(py::Call& c) { return all_matches(c, c[0], c[1]); }

py::Ref visak(py::Call& c) {
    py::Ref add = py::import("operator").attr("add");
    py::Ref out = py::str("");
    py::Ref it = py::builtin("iter")(c[0]);
    for (const py::Ref& element : py::builtin("list")(it).to_vector()) out = add(add(out, element), ", ");
    return out;
}

py::Ref find_between(py::Call& c) {
    py::Ref between = py::str("");
    hostkit::ignore_errors(
        [&] { between = c[0].call("split", c[1]).item(1).call("split", c[2]).item(static_cast<Py_ssize_t>(0)); });
    return between;
}

// Downloads one (path, address) entry unless something exists at the path already; the body
// is streamed to the file. A download that fails midway leaves no partial file behind, so a
// later call fetches it again.
py::Ref fetch_url(py::Call& c) {
    std::vector<py::Ref> entry = py::builtin("list")(c[0]).to_vector();
    if (entry.size() < 2)
        py::raise(PyExc_ValueError, "not enough values to unpack (expected 2, got " + std::to_string(entry.size()) + ")");
    if (entry.size() > 2) py::raise(PyExc_ValueError, "too many values to unpack (expected 2)");
    py::Ref path = entry[0], url = entry[1];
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
        try {
            long long written = 0;
            for_each_item(answer, [&](const py::Ref& data) {
                written += data.len();
                f.call("write", data);
            });
            f.call("close");
            // A connection that ends early is not always reported by the HTTP client: compare
            // with the announced length when the body was sent as it is stored.
            py::Ref response_headers = answer.attr("headers");
            py::Ref announced = response_headers.call("get", "content-length");
            if (!announced.is_none() && response_headers.call("get", "content-encoding").is_none()) {
                long long expected = py::builtin("int")(announced).as_long();
                if (written != expected)
                    py::raise(c.global("requests").attr("exceptions").attr("ConnectionError").get(),
                              "incomplete download of " + url.str() + ": " + std::to_string(written) + " of " +
                                  std::to_string(expected) + " bytes");
            }
            os.call("replace", partial, path);
        } catch (...) {
            // The error that stopped the download is the one the caller gets.
            hostkit::ignore_errors([&] { f.call("close"); });
            hostkit::ignore_errors([&] { os.call("remove", partial); });
            throw;
        }
    }
    return path;
}

py::Ref skini_slike(py::Call& c) {
    py::Ref pool = c.global("ThreadPool")(8);
    try {
        for_each_item(pool.call("imap_unordered", c.global("fetch_url"), c[0]), [](const py::Ref& path) {
            hostkit::ignore_errors([&] { py::print(path); });  // a console that cannot print stops nothing
        });
    } catch (...) {
        pool.call("terminate");
        throw;
    }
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
    g.set_item("obrisiTMP", py::def(g, "obrisiTMP", "", obrisiTMP));
    g.set_item("createTempdir", py::def(g, "createTempdir", "", createTempdir));
    g.set_item("findres", py::def(g, "findres", "str, res", findres));
    g.set_item("listfor", py::def(g, "listfor", "str, list", listfor));
    g.set_item("visak", py::def(g, "visak", "list", visak));
}

void define_utilities_second(const py::Ref& g) {
    // Time limit of one picture download, in seconds (a server that never answers would
    // otherwise hold its worker and the caller for good).
    g.set_item("DOWNLOAD_TIMEOUT", py::integer(30));
    g.set_item("skini_slike", py::def(g, "skini_slike", "list", skini_slike));
    g.set_item("fetch_url", py::def(g, "fetch_url", "entry", fetch_url));
    g.set_item("buildListWithImage", py::def(g, "buildListWithImage", list_signature(), buildListWithImage));
    g.set_item("find_between", py::def(g, "find_between", "text, start, end", find_between));
}

}  // namespace imdb
