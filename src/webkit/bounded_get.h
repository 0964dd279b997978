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

// GET of `url` through `client` (the requests module or a requests Session) with the request
// header fields `headers`, redirects followed. Returns the final requests Response with its body
// read whole: `content` and `text` work as usual.
//
// The request runs on a short-lived thread while the caller waits with the GIL released, so the
// deadline holds also against a server that trickles its header lines. Failures are requests'
// own error classes: Timeout when the deadline passes, ConnectionError when a body is shorter
// than its announced length (the client does not always notice), RequestException when an
// answer is larger than max_bytes; any other error of the client (or of `client` itself) is
// raised as it came. `globals` is the calling module's namespace.
py::Ref bounded_get(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                    const Bounds& bounds);

// The same bounds for a request of another method (`method` as the client names it, "post"),
// with further keyword arguments of the client's request in `options` (a dict, such as
// {"json": body}; a null Ref for none).
py::Ref bounded_request(const py::Ref& globals, const py::Ref& client, const char* method, const py::Ref& url,
                        const py::Ref& headers, const py::Ref& options, const Bounds& bounds);

// A GET for a download: the final answer's body, when its status is a success (2xx), is written
// to `sink` (a file open for binary writing) piece by piece as it arrives instead of being kept;
// the answer's `content` is then empty. Any other answer keeps its body as bounded_get does, so
// the caller can look at its status. Nothing past max_bytes is written. After a failure the sink
// may hold part of the body: the caller drops it.
py::Ref bounded_download(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                         const Bounds& bounds, const py::Ref& sink);

}  // namespace webkit
