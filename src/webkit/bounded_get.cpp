// Web requests bounded in time and size. The client's own time-out bounds each wait, not the request: a
// server sending one byte now and then keeps a plain request going for as long as it likes, and
// reading a whole answer into memory takes whatever size the server sends.
#include "bounded_get.h"

#include "hostkit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace webkit {

namespace {

using Clock = std::chrono::steady_clock;

// Bodies are read in pieces of this size, so the size limit is overrun by one piece at most.
constexpr long long kPieceSize = 16384;

// What the waiting caller and the request thread share. Both touch it only with the GIL held.
struct Shared {
    Clock::time_point deadline;
    long long max_bytes = 0;
    bool cancelled = false;         // the caller has given up: stop reading
    bool done = false;              // the request thread has finished its work
    py::Ref reading;                // the answer whose body is being read (its connection is cut
                                    // when the deadline passes)
    py::Ref response;               // the final answer
    py::Ref sink;                   // where a download's body goes (null: kept in memory)
    std::unique_ptr<py::Error> error;
};

double seconds_left(const Shared& s) {
    return std::chrono::duration<double>(s.deadline - Clock::now()).count();
}

[[noreturn]] void fail(const char* error_class, const std::string& message) {
    py::raise(py::import("requests").attr("exceptions").attr(error_class), message);
}

// Seconds as given, within what a clock can count (a time-out setting may be any number).
double clamp_seconds(double seconds) { return seconds > 0 ? std::min(seconds, 1e6) : 0.0; }

std::string deadline_text(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "no complete answer within %g seconds", seconds);
    return text;
}

// The body length that urllib3 parsed from Content-Length and counts down while reading (none
// when the answer announced no length).
long long bytes_remaining(const py::Ref& raw) {
    py::Ref remaining = raw.attr_or("length_remaining", py::None());
    return remaining.is_int() ? remaining.as_long() : -1;
}

// Reads the whole body of one answer (each answer of a redirect chain passes here, so the
// client finds the bodies it reads itself already read) and keeps it as the answer's content.
// The answer is closed on every path: once its body is read the connection goes back to its
// pool; after a failure it is dropped, not handed back half read.
void read_body(Shared& s, const py::Ref& response) {
    s.reading = response;
    py::Ref raw = response.attr("raw");
    const long long announced = bytes_remaining(raw);
    // A download writes only the body of the answer it asked for: not a redirect's, nor an
    // error page.
    const long long status = response.attr("status_code").as_long();
    const bool to_sink = s.sink && status >= 200 && status < 300 && !response.attr("is_redirect").truthy();
    py::closing(response, [&](const py::Ref&) {
        if (announced > s.max_bytes)
            fail("RequestException", "answer of " + std::to_string(announced) + " bytes is larger than the limit of " +
                                         std::to_string(s.max_bytes) + " bytes");
        std::vector<py::Ref> pieces;
        long long total = 0;
        for (const py::Ref& piece : response.call("iter_content", kPieceSize)) {
            if (s.cancelled) fail("Timeout", "request given up");
            total += piece.len();
            if (total > s.max_bytes)
                fail("RequestException", "answer larger than the limit of " + std::to_string(s.max_bytes) + " bytes");
            if (to_sink)
                s.sink.call("write", piece);
            else
                pieces.push_back(piece);
        }
        if (s.cancelled) fail("Timeout", "request given up");
        const long long missing = bytes_remaining(raw);
        if (missing > 0)
            fail("ConnectionError", "incomplete answer: " + std::to_string(announced - missing) + " of " +
                                        std::to_string(announced) + " bytes");
        response.set_attr("_content", py::bytes("").call("join", py::list(pieces)));
    });
}

// Wakes a read of `response` that is blocked on its connection. An answer already closed, or
// one without a socket, has nothing to wake.
void cut_connection(const py::Ref& response) {
    if (!response) return;
    hostkit::ignore_errors([&] {
        py::Ref raw = response.attr("raw");
        if (raw.has_attr("shutdown")) {
            raw.call("shutdown");  // newer urllib3 does it itself
            return;
        }
        py::Ref sock = raw.attr("connection").attr("sock");
        if (!sock.is_none()) sock.call("shutdown", py::import("socket").attr("SHUT_RDWR"));
    });
}

// The detector sees at most this much of a body, in pieces of kGuessPiece: its time grows with
// the square of a piece's length at worst (a run of letters after a byte outside ASCII), so
// small pieces keep it near linear and let the deadline be checked between them. At these sizes
// the worst window costs some 0.04 s on a desktop processor, well within a receiver's time-outs
// on a processor many times slower.
constexpr long long kGuessWindow = 16 * 1024;
constexpr long long kGuessPiece = 32;
// The window starts this far before the first byte outside ASCII, so the word holding it is seen
// whole; a body whose first such byte comes early is seen from its start (and its byte-order mark).
constexpr long long kWordLead = 64;

// The client's detector's guess of the encoding of `content` (bytes) from its window, or None.
py::Ref detected_encoding(const Shared& s, double deadline, const py::Ref& content) {
    py::Ref detector_module = py::import("requests").attr("compat").attr_or("chardet", py::None());
    if (detector_module.is_none()) return py::None();  // the client then decodes as UTF-8 too
    const std::string body = content.as_bytes();
    const auto high = std::find_if(body.begin(), body.end(), [](char b) { return (b & 0x80) != 0; });
    const long long first = high == body.end() ? 0 : high - body.begin();
    const long long start = first < kGuessWindow ? 0 : first - kWordLead;
    const long long end = std::min<long long>(start + kGuessWindow, body.size());
    if (!detector_module.has_attr("UniversalDetector"))
        return detector_module.call("detect", content.slice(start, end)).call("get", "encoding");
    py::Ref detector = detector_module.attr("UniversalDetector")();
    for (long long at = start; at < end && !detector.attr_or("done", py::False()).truthy(); at += kGuessPiece) {
        if (seconds_left(s) <= 0) fail("Timeout", deadline_text(deadline));
        detector.call("feed", content.slice(at, std::min(at + kGuessPiece, end)));
    }
    detector.call("close");
    return detector.attr("result").call("get", "encoding");
}

// Sets the encoding of an answer read as text that names none (see Reading), so that neither
// `text` nor `json()` runs the detector over the whole body.
void settle_encoding(const Shared& s, double deadline, const py::Ref& response) {
    if (!response.attr("encoding").is_none()) return;
    py::Ref content = response.attr("content");
    if (content.len() == 0) return;  // read as "" without a guess
    py::Ref encoding = py::import("requests").attr("utils").call("guess_json_utf", content);
    if (!encoding.is_none()) {
        try {
            content.call("decode", encoding);
        } catch (const py::Error& e) {
            if (!e.matches(py::exc::UnicodeDecodeError)) throw;
            encoding = py::None();
        }
    }
    if (encoding.is_none()) encoding = detected_encoding(s, deadline, content);
    // No guess: the client decodes as UTF-8, undecodable bytes replaced.
    response.set_attr("encoding", encoding.is_none() ? py::str("utf-8") : encoding);
}

// The request of bounded_request, with the body of a download going to `sink` (null: kept).
py::Ref run_bounded(const py::Ref& globals, const py::Ref& client, const char* method, const py::Ref& url,
                    const py::Ref& headers, const py::Ref& options, const Bounds& bounds, const py::Ref& sink,
                    Reading reading);

}  // namespace

py::Ref bounded_get(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                    const Bounds& bounds, Reading reading) {
    return bounded_request(globals, client, "get", url, headers, py::Ref(), bounds, reading);
}

py::Ref bounded_request(const py::Ref& globals, const py::Ref& client, const char* method, const py::Ref& url,
                        const py::Ref& headers, const py::Ref& options, const Bounds& bounds, Reading reading) {
    return run_bounded(globals, client, method, url, headers, options, bounds, py::Ref(), reading);
}

py::Ref bounded_download(const py::Ref& globals, const py::Ref& client, const py::Ref& url, const py::Ref& headers,
                         const Bounds& bounds, const py::Ref& sink) {
    return run_bounded(globals, client, "get", url, headers, py::Ref(), bounds, sink, Reading::content);
}

namespace {

py::Ref run_bounded(const py::Ref& globals, const py::Ref& client, const char* method, const py::Ref& url,
                    const py::Ref& headers, const py::Ref& options, const Bounds& bounds, const py::Ref& sink,
                    Reading reading) {
    const double deadline = clamp_seconds(bounds.deadline_seconds);
    const double wait = std::min(clamp_seconds(bounds.wait_seconds), deadline);
    auto shared = std::make_shared<Shared>();
    shared->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadline));
    shared->max_bytes = bounds.max_bytes;
    shared->sink = sink;

    py::Ref hook = py::def(globals, "read_body", "response, *args, **kwargs", [shared](py::Call& c) {
        read_body(*shared, c[0]);
        return py::None();
    });
    const std::string verb = method;
    py::Ref extra = options ? options : py::dict();
    py::Ref run = py::def(globals, "bounded_get", "", [shared, client, verb, url, headers, extra, hook, wait](py::Call&) {
        py::Ref response;
        std::unique_ptr<py::Error> error;
        try {
            response = client.call(verb.c_str(), url, py::kw("headers", headers), py::kw("timeout", wait),
                                   py::kw("stream", true), py::kw("allow_redirects", true),
                                   py::kw("hooks", py::dict({{"response", hook}})), py::star_star(extra));
        } catch (const py::Error& e) {
            error = std::make_unique<py::Error>(e);
        }
        // The answers refer to the hook, which refers to `shared`: nothing of them stays here
        // once the caller has left.
        shared->reading = py::Ref();
        shared->sink = py::Ref();
        if (!shared->cancelled) {
            shared->response = response;
            shared->error = std::move(error);
        }
        shared->done = true;
        return py::None();
    });

    py::Ref thread = py::import("threading").attr("Thread")(py::kw("target", run), py::kw("name", "web request"),
                                                            py::kw("daemon", true));
    thread.call("start");
    {
        // A wait that ends in an error (an interrupt) gives the request up as the deadline would.
        auto give_up = py::on_scope_exit([&] {
            shared->cancelled = true;
            cut_connection(shared->reading);
        });
        thread.call("join", std::max(0.0, seconds_left(*shared)));
        give_up.dismiss();
    }
    if (!shared->done) {
        // The thread ends by itself: its reads fail once the connection is cut, and before that
        // each wait is bounded by the time-out.
        shared->cancelled = true;
        cut_connection(shared->reading);
        fail("Timeout", deadline_text(deadline));
    }
    py::Ref response = std::move(shared->response);
    if (shared->error) {
        py::Error error = *shared->error;  // its traceback may refer to the hook: not kept here
        shared->error.reset();
        throw error;
    }
    if (reading == Reading::text) settle_encoding(*shared, deadline, response);
    return response;
}

}  // namespace

}  // namespace webkit
