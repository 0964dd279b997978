// Film-database requests and picture downloads. Both run on the interface thread and block it,
// so each is bounded: a dead or slow server is a failed request after the module's time-outs,
// and an answer past its size limit is given up before it is kept or written.
#include "film_database.h"

#include "bounded_get.h"
#include "imdb.h"

namespace imdb {

namespace {

// The module's bounds of one kind of request, read when used (tests and users may change them).
webkit::Bounds bounds_of(const py::Call& c, const char* wait, const char* deadline, const char* max_bytes) {
    return webkit::Bounds{c.global(wait).as_double(), c.global(deadline).as_double(), c.global(max_bytes).as_long()};
}

// The key travels in the query of every address; the texts of the client's errors name the
// address. An error whose text holds the key is raised again, of the same kind, with the key
// masked, so that no console line or message shows it.
[[noreturn]] void raise_without_key(const py::Call& c, const py::Error& e) {
    py::Ref key = c.global("apiTMDB");
    py::Ref text = hostkit::error_text(e);
    const bool client_error = e.matches(c.global("requests").attr("exceptions").attr("RequestException"));
    if (!client_error || !key.is_str() || key == "" || !text.contains(key)) throw e;
    py::raise(e.type(), text.call("replace", key, "***").as_text());
}

bool is_web_address(const py::Call& c, const py::Ref& url) {
    py::Ref scheme = c.global("urllib").attr("parse").call("urlsplit", url).attr("scheme").call("lower");
    return scheme == "http" || scheme == "https";
}

}  // namespace

py::Ref tmdb_request(const py::Call& c, const py::Ref& path, ErrorStatus status) {
    py::Ref url = c.global("reqTMDB") + path;
    try {
        py::Ref answer = webkit::bounded_get(c.globals(), c.global("requests"), url, py::dict(),
                                             bounds_of(c, "TMDB_TIMEOUT", "TMDB_DEADLINE", "TMDB_MAX_BYTES"));
        if (status == ErrorStatus::fails) answer.call("raise_for_status");
        return answer.call("json");
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        raise_without_key(c, e);
    }
}

py::Ref tmdb_picture_url(const py::Call& c, const char* size_path, const py::Ref& picture_path) {
    return c.global("TMDB_PICTURES") + size_path + picture_path;
}

void download_picture(const py::Call& c, const py::Ref& url, const py::Ref& file) {
    if (!url.is_str() || !is_web_address(c, url))
        py::raise(py::exc::ValueError, "not a web address: " + url.str());
    const webkit::Bounds bounds = bounds_of(c, "DOWNLOAD_TIMEOUT", "DOWNLOAD_DEADLINE", "PICTURE_MAX_BYTES");
    // The pictures are fetched again for every film: no flush to the disk.
    hostkit::write_through_temp(file, {hostkit::AtLink::replace, py::Ref(), false},
                                [&](const py::Ref&, const py::Ref& sink) {
                                    webkit::bounded_download(c.globals(), c.global("requests"), url, py::dict(), bounds,
                                                             sink)
                                        .call("raise_for_status");
                                    return true;
                                });
}

void scale_picture(const py::Call& c, const py::Ref& file, long long w, long long h) {
    py::Ref image_module = c.global("Image");
    py::Ref extension = c.global("os").attr("path").call("splitext", file).item(1).call("lower");
    py::Ref format = image_module.call("registered_extensions").call("get", extension);
    if (format.is_none()) py::raise(py::exc::ValueError, "unknown picture file ending: " + file.str());

    py::Ref scaled = py::closing(image_module.call("open", file), [&](const py::Ref& picture) {
        py::Ref source = picture;
        // JPEG holds no transparency and no palette: such a picture is saved as RGB.
        static const char* const kJpegModes[] = {"1", "L", "RGB", "CMYK"};
        bool holdable = format != "JPEG";
        for (const char* mode : kJpegModes) holdable = holdable || picture.attr("mode") == mode;
        if (!holdable) source = picture.call("convert", "RGB");
        return source.call("resize", py::tuple({py::integer(w), py::integer(h)}), image_module.attr("LANCZOS"));
    });
    hostkit::write_through_temp(file, {hostkit::AtLink::replace, py::Ref(), false},
                                [&](const py::Ref&, const py::Ref& sink) {
                                    scaled.call("save", sink, py::kw("format", format));
                                    return true;
                                });
}

}  // namespace imdb
