// Pictures and the web: the film database's requests and picture downloads, the temporary
// picture folder they are written into, and the module functions not tied to one screen.
#pragma once
#include "bounded_get.h"
#include "imdb.h"
#include "pyglue.h"

#include <chrono>
#include <string>

namespace imdb {

// ---- the film database (film_database.cpp) --------------------------------------------------
// The film database's web requests shared by the details, person and favourites screens: its
// JSON answers and the pictures of its picture server, each bounded in time and size by
// module-level settings read when used.
//

// One time budget for the film-database requests and picture downloads of one loading: the
// details screen's layout step, or one step of the person screen. The step runs on the
// interface thread, so its requests together, not only each one, must end in bounded time: the
// budget is LOADING_BUDGET seconds from when it is made (read then). Each request gets what is
// left of it (at most its own deadline); once it is spent, every further request fails at once
// with requests' Timeout, and its part takes its fallback.
class TimeBudget {
public:
    explicit TimeBudget(const py::Call& c);
    // The bounds of one request within what is left of the budget; raises Timeout when nothing
    // is left.
    webkit::Bounds share(const py::Call& c, webkit::Bounds own) const;

private:
    std::chrono::steady_clock::time_point end_;
    double seconds_;
};

// The plug-in's own fallback pictures, at their fixed place on the receiver.
constexpr const char* kNoCoverPicture = IMDB_PLUGIN_FOLDER "/skin/images/nocover.jpg";
constexpr const char* kNoPersonPicture = IMDB_PLUGIN_FOLDER "/skin/images/defaultuser.png";

// What an error status of a film-database answer means.
enum class ErrorStatus {
    fails,    // an HTTP error status is a failed request
    decoded,  // the answer is decoded whatever its status (its missing fields fail later)
};

// GET reqTMDB + path (the path holds "api_key=" and the query), the answer decoded as JSON.
// Time-out TMDB_TIMEOUT for each connection attempt and each read, TMDB_DEADLINE for the
// whole request, TMDB_MAX_BYTES for the answer. A failure's text never holds the key.
// The request gets what is left of `budget`.
py::Ref tmdb_request(const py::Call& c, const TimeBudget& budget, const py::Ref& path,
                     ErrorStatus status = ErrorStatus::fails);

// The picture server's address of a picture: TMDB_PICTURES + size path ("/t/p/w185") + the
// picture's path as an answer gives it (a null field fails here).
py::Ref tmdb_picture_url(const py::Call& c, const char* size_path, const py::Ref& picture_path);

// Downloads the http or https address into `file`: the body goes into a private temporary
// file beside it, renamed over `file` only once it is complete, so a failed download leaves
// whatever was there (a link planted at the name is replaced, never followed; a file of the
// picture folder is written only while that folder is our own, below). Time-out
// DOWNLOAD_TIMEOUT, whole download DOWNLOAD_DEADLINE (and what is left of `budget`), size
// PICTURE_MAX_BYTES; a picture of more than PICTURE_MAX_PIXELS pixels (its size read before
// anything is decoded) is refused. An error status, another kind of address or any failure
// raises.
void download_picture(const py::Call& c, const TimeBudget& budget, const py::Ref& url, const py::Ref& file);

// The same download without a budget, for fetch_url: an answer other than 200 writes nothing
// and raises nothing. Returns whether the file was written.
bool download_if_found(const py::Call& c, const py::Ref& url, const py::Ref& file);

// Scales the picture file to exactly w x h pixels (Lanczos; the aspect ratio is not kept) and
// saves it over itself in the format its name's ending names. A picture that JPEG cannot hold
// (transparency, a palette) is turned into RGB first. A picture of more than
// PICTURE_MAX_PIXELS pixels is refused before it is decoded; a JPEG is decoded at the smallest
// of its reduced scales that still covers w x h. Raises on any failure, leaving the file.
void scale_picture(const py::Call& c, const py::Ref& file, long long w, long long h);

// ---- the module functions not tied to one screen (utilities.cpp) ------------------------------
void define_utilities_first(const py::Ref& g);   // obrisiTMP, createTempdir, findres, listfor, visak
void define_utilities_second(const py::Ref& g);  // skini_slike, fetch_url, buildListWithImage, find_between

}  // namespace imdb

// ---- the picture folder (picture_folder.cpp) ------------------------------------------------
// The temporary picture folder "/tmp/zelimdb": where the details and person screens put the
// pictures they download (the guide screen makes it, the details screen empties and makes it
// again, the guide's exit removes it).
//
// It lies in the shared, sticky /tmp, where anybody may put a name first. Once a folder of our
// own, readable by us alone, stands at the name, nobody else can remove or replace it; until
// then anything may be planted there (a link into another folder above all). So the folder is
// never taken on trust: it is checked before every file is written into it.

namespace imdb::pictures {

constexpr const char* kFolder = "/tmp/zelimdb";

// Makes sure a folder of our own, mode 0700, stands at the name: anything else there (a link,
// a file, a folder of another user) is removed without following it and the folder made
// anew, a few times over when the name is taken again meanwhile. Returns an empty text on
// success, else why it could not be had.
std::string make_own_folder(const py::Ref& os, const py::Ref& shutil);

// Raises OSError unless the folder of `file` is the picture folder standing as a folder of our
// own, mode 0700, or is another folder altogether (the caller's own choice). Called before a
// file is written there, so nothing is ever written through something planted at the name.
void require_own_folder(const py::Ref& file);

}  // namespace imdb::pictures
