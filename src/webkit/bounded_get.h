// A web request through the receiver's HTTP client (requests) that ends in bounded time and
// memory, whatever the server sends.
#pragma once

#include "pyglue.h"

namespace webkit {

struct Bounds {
    double wait_seconds;      // connecting, and each wait for data
    double deadline_seconds;  // the whole request: connections, redirects, headers and bodies
    long long max_bytes;      // largest body of any one answer, after transfer compression is undone
};

// How the caller reads the final answer's body. Where the answer names no character set, the
// client would guess one when `text` or `json()` is first read, with its detector over the whole
// body, in time that can grow with the square of the body's length; an answer read as text has
// its encoding chosen within the request's deadline instead, so that reading it is linear:
//   - a UTF form told by a byte-order mark or by where the first bytes hold NULs (as the client
//     does itself for JSON), when the whole body is valid in it;
//   - otherwise the detector's guess from at most 16 KiB, from the first byte outside ASCII on,
//     fed piece by piece while the deadline lasts (Timeout once it has passed).
// A declared character set (and the client's defaults for text/* and JSON types) is used as the
// client uses it.
enum class Reading { content, text };

// GET of `url` through `client` (the requests module or a requests Session) with the request
// header fields `headers`, redirects followed. Returns the final requests Response with its body
// read whole: `content`, `text` and `json()` work as usual, the latter two decoded as `reading`
// says.
//
// The request runs on a short-lived thread while the caller waits with the GIL released, so the
// deadline holds also against a server that trickles its header lines. Failures are requests'
// own error classes: Timeout when the deadline passes, ConnectionError when a body is shorter
// than its announced length (the client does not always notice), RequestException when an
// answer is larger than max_bytes; any other error of the client (or of `client` itself) is
// raised as it came. `globals` is the calling module's namespace.
py::Ref bounded_get(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                    const Bounds& bounds, Reading reading = Reading::content);

// The same bounds for a request of another method (`method` as the client names it, "post"),
// with further keyword arguments of the client's request in `options` (a dict, such as
// {"json": body}; a null Ref for none).
py::Ref bounded_request(const py::Ref& globals, const py::Ref& client, const char* method, const py::Ref& url,
                        const py::Ref& headers, const py::Ref& options, const Bounds& bounds,
                        Reading reading = Reading::content);

// A GET for a download: the final answer's body, when its status is a success (2xx), is written
// to `sink` (a file open for binary writing) piece by piece as it arrives instead of being kept;
// the answer's `content` is then empty. Any other answer keeps its body as bounded_get does, so
// the caller can look at its status. Nothing past max_bytes is written. After a failure the sink
// may hold part of the body: the caller drops it.
py::Ref bounded_download(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                         const Bounds& bounds, const py::Ref& sink);

}  // namespace webkit
