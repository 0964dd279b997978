// Film-database requests and picture downloads. Both run on the interface thread and block it,
// so each is bounded: a dead or slow server is a failed request after the module's time-outs,
// and an answer past its size limit is given up before it is kept or written.
#include "pictures.h"

#include "imdb.h"

#include <algorithm>
#include <cstdio>

namespace imdb {

namespace {

using Clock = std::chrono::steady_clock;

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

// Only http and https addresses are fetched (no local files, nothing else the client might
// know): anything else is refused as the client refuses an unknown scheme.
void require_web_address(const py::Call& c, const py::Ref& url) {
    bool web = false;
    if (url.is_str()) {
        py::Ref scheme = c.global("urllib").attr("parse").call("urlsplit", url).attr("scheme").call("lower");
        web = scheme == "http" || scheme == "https";
    }
    if (!web)
        py::raise(c.global("requests").attr("exceptions").attr("InvalidSchema"),
                  "not a web address: " + url.str());
}

// Refuses a picture file of more pixels than PICTURE_MAX_PIXELS: the size comes from the
// file's header (the image library opens lazily), before anything is decoded. `picture` is
// the open image.
void check_pixels(const py::Call& c, const py::Ref& picture, const py::Ref& file) {
    py::Ref size = picture.attr("size");
    const long long pixels = size.item(0).as_long() * size.item(1).as_long();
    const long long limit = c.global("PICTURE_MAX_PIXELS").as_long();
    if (pixels > limit)
        py::raise(py::exc::ValueError, "picture of " + size.item(0).str() + " x " + size.item(1).str() +
                                           " pixels is larger than the limit of " + std::to_string(limit) +
                                           " pixels: " + file.str());
}

// The same for a downloaded file that may be no picture at all: what the image library cannot
// identify is left to the caller (the host's loader decides).
void check_downloaded_pixels(const py::Call& c, const py::Ref& file) {
    py::Ref image_module = c.global("Image");
    py::Ref picture;
    try {
        picture = image_module.call("open", file);
    } catch (const py::Error& e) {
        if (e.matches(image_module.attr("UnidentifiedImageError"))) return;
        throw;
    }
    py::closing(picture, [&](const py::Ref& p) { check_pixels(c, p, file); });
}

enum class Status { must_succeed, only_200 };

// The bounded download of `url` into `file` through a private temporary file beside it.
bool download(const py::Call& c, const py::Ref& url, const py::Ref& file, const webkit::Bounds& bounds,
              Status status) {
    require_web_address(c, url);
    pictures::require_own_folder(file);
    // The pictures are fetched again for every film: no flush to the disk.
    return hostkit::write_through_temp(
        file, {hostkit::AtLink::replace, py::Ref(), false}, [&](const py::Ref& temp, const py::Ref& sink) {
            py::Ref answer = webkit::bounded_download(c.globals(), c.global("requests"), url, py::dict(), bounds, sink);
            if (status == Status::must_succeed)
                answer.call("raise_for_status");
            else if (answer.attr("status_code").as_long() != 200)
                return false;
            sink.call("flush");
            check_downloaded_pixels(c, temp);
            return true;
        });
}

}  // namespace

TimeBudget::TimeBudget(const py::Call& c) : seconds_(c.global("LOADING_BUDGET").as_double()) {
    const double usable = std::clamp(seconds_, 0.0, 1e6);
    end_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(usable));
}

webkit::Bounds TimeBudget::share(const py::Call& c, webkit::Bounds own) const {
    const double left = std::chrono::duration<double>(end_ - Clock::now()).count();
    if (left <= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "the time budget of %g seconds for this loading is spent", seconds_);
        py::raise(c.global("requests").attr("exceptions").attr("Timeout"), text);
    }
    own.deadline_seconds = std::min(own.deadline_seconds, left);
    own.wait_seconds = std::min(own.wait_seconds, left);
    return own;
}

py::Ref tmdb_request(const py::Call& c, const TimeBudget& budget, const py::Ref& path, ErrorStatus status) {
    py::Ref url = c.global("reqTMDB") + path;
    try {
        py::Ref answer =
            webkit::bounded_get(c.globals(), c.global("requests"), url, py::dict(),
                                budget.share(c, bounds_of(c, "TMDB_TIMEOUT", "TMDB_DEADLINE", "TMDB_MAX_BYTES")),
                                webkit::Reading::text);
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

void download_picture(const py::Call& c, const TimeBudget& budget, const py::Ref& url, const py::Ref& file) {
    download(c, url, file, budget.share(c, bounds_of(c, "DOWNLOAD_TIMEOUT", "DOWNLOAD_DEADLINE", "PICTURE_MAX_BYTES")),
             Status::must_succeed);
}

bool download_if_found(const py::Call& c, const py::Ref& url, const py::Ref& file) {
    return download(c, url, file, bounds_of(c, "DOWNLOAD_TIMEOUT", "DOWNLOAD_DEADLINE", "PICTURE_MAX_BYTES"),
                    Status::only_200);
}

void scale_picture(const py::Call& c, const py::Ref& file, long long w, long long h) {
    py::Ref image_module = c.global("Image");
    py::Ref extension = c.global("os").attr("path").call("splitext", file).item(1).call("lower");
    py::Ref format = image_module.call("registered_extensions").call("get", extension);
    if (format.is_none()) py::raise(py::exc::ValueError, "unknown picture file ending: " + file.str());

    pictures::require_own_folder(file);
    py::Ref scaled = py::closing(image_module.call("open", file), [&](const py::Ref& picture) {
        check_pixels(c, picture, file);
        // A JPEG is decoded straight at a reduced scale (1/2, 1/4, 1/8) when one still covers
        // the target size: a large poster then costs a fraction of its full size.
        if (picture.attr("format") == "JPEG" && w > 0 && h > 0)
            picture.call("draft", py::None(), py::tuple({py::integer(w), py::integer(h)}));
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
