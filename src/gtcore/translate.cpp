// translate and unescape: one GET of the mobile page per text, two for long texts.
#include <optional>

#include "bounded_get.h"
#include "gtcore.h"
#include "hostkit.h"

namespace gtcore {

namespace {

// Longer texts do not fit into one request address and go in two halves.
constexpr py::ssize_t kMaxSingleRequest = 4999;

// Address of the page for `text`: the text percent-encoded (letters, digits, "_.-~" and "/" stay).
py::Ref page_address(const py::Call& c, const py::Ref& text, const py::Ref& source, const py::Ref& destination) {
    py::Ref encoded = c.global("quote")(text, py::kw("safe", "/"));
    return c.global("base_link").call("format", destination, source, encoded);
}

// The translation stands, still HTML-escaped, in the first element of the class "t0" or
// "result-container": the text after the first `class="t0">` or `class="result-container">` of
// the page, up to the next "<" (the first match of the regular expression
// (?s)class="(?:t0|result-container)">(.*?)<). Found in one pass: when the earliest such opening
// has no "<" after it, no later one has either, so a page of openings alone costs no more than
// any other page of its size.
std::optional<std::string> first_result(const std::string& page) {
    static const std::string kClass = "class=\"";
    static const std::string kOpenings[] = {"t0\">", "result-container\">"};
    for (size_t at = page.find(kClass); at != std::string::npos; at = page.find(kClass, at + 1)) {
        const size_t name = at + kClass.size();
        for (const std::string& opening : kOpenings) {
            if (page.compare(name, opening.size(), opening) != 0) continue;
            const size_t start = name + opening.size();
            const size_t end = page.find('<', start);
            if (end == std::string::npos) return std::nullopt;
            return page.substr(start, end - start);
        }
    }
    return std::nullopt;
}

// Fetches one page through `client` (the requests module or a session) and returns the first
// result on it, still escaped, or a null Ref when the page has none. The time-out setting bounds
// the whole request (the choice of the page's encoding included), and the page's size is bounded
// too: running out of either, or an error status, raises.
py::Ref fetch_result(const py::Call& c, const py::Ref& client, const py::Ref& address) {
    py::Ref timeout =
        py::builtin("int")(c.global("config").attr("plugins").attr("dovrikzel").attr("SmallTimeout").attr("value"));
    const double seconds = timeout.as_double();
    py::Ref response = webkit::bounded_get(c.globals(), client, address, c.global("headers"),
                                           {seconds, seconds, c.global("PAGE_MAX_BYTES").as_long()},
                                           webkit::Reading::text);
    long long status = response.attr("status_code").as_long();
    if (status >= 400)
        py::raise(py::import("requests").attr("exceptions").attr("HTTPError"),
                  std::to_string(status) + " for " + address.str());
    std::optional<std::string> found = first_result(response.attr("text").as_text());
    return found ? py::str(*found) : py::Ref();
}

// Where a long text is cut: at the blank nearest the middle, so no word is split in two; the
// blank itself is left out (the halves are joined again with one blank). Without a usable
// blank, the cut falls at the middle, the first half taking the odd character.
// Returns (end of the first half, start of the second half).
// A length may be as large as its type holds (an object whose len() is sys.maxsize): nothing
// here adds to it or doubles it in its own type.
std::pair<py::ssize_t, py::ssize_t> cut_position(const py::Ref& text, py::ssize_t n) {
    const py::ssize_t middle = n / 2 + n % 2;
    if (!text.is_str()) return {middle, middle};
    // Blanks at the very ends are ignored: they would leave a half empty.
    const py::ssize_t centre_left = (n - 1) / 2;
    py::ssize_t left = text.call("rfind", " ", 1, centre_left + 1).as_long();
    py::ssize_t right = text.call("find", " ", centre_left + 1, n - 1).as_long();
    if (left < 0 && right < 0) return {middle, middle};
    // Twice the distance of the blank at i from the middle, |2i + 1 - n|, counted unsigned: i is
    // below the largest length, so 2i + 1 fits where it may not as a signed length.
    auto distance = [n](py::ssize_t i) {
        const unsigned long long twice = 2ULL * static_cast<unsigned long long>(i) + 1;
        const unsigned long long length = static_cast<unsigned long long>(n);
        return twice > length ? twice - length : length - twice;
    };
    py::ssize_t at = left;
    if (left < 0 || (right >= 0 && distance(right) < distance(left))) at = right;
    return {at, at + 1};
}

py::Ref translate_one(const py::Call& c, const py::Ref& text, const py::Ref& source, const py::Ref& destination) {
    py::Ref address;
    try {
        address = page_address(c, text, source, destination);
    } catch (const py::Error& e) {
        // A text without a UTF-8 form (a lone surrogate) cannot be sent: it comes back as it is.
        if (!e.matches(py::exc::UnicodeEncodeError)) throw;
        return text;
    }
    try {
        py::Ref found = fetch_result(c, c.global("requests"), address);
        if (!found) return text;
        return c.global("unescape")(found);
    } catch (const py::Error& e) {
        // The HTTP client's request errors and every other ordinary error give the input back;
        // exit requests and keyboard interrupts go on to the caller.
        if (!hostkit::is_ordinary(e)) throw;
        return text;
    }
}

py::Ref translate_halves(const py::Call& c, const py::Ref& text, py::ssize_t n, const py::Ref& source,
                         const py::Ref& destination) {
    auto cut = cut_position(text, n);
    py::Ref first = text.slice(0, cut.first);
    py::Ref second = text.slice(cut.second);
    // One session for both requests: connection and cookies carry over to the second half. It
    // is closed on every path.
    return py::closing(c.global("requests").attr("Session")(), [&](const py::Ref& session) {
        py::Ref answer = text;
        try {
            py::Ref first_found = fetch_result(c, session, page_address(c, first, source, destination));
            // The second half is asked even when the first page had no result.
            py::Ref second_found = fetch_result(c, session, page_address(c, second, source, destination));
            if (first_found && second_found) {
                py::Ref unescape = c.global("unescape");
                answer = py::str(" ").call("join", py::list({unescape(first_found), unescape(second_found)}));
            }
        } catch (const py::Error& e) {
            // As for a short text: an ordinary failure of either half gives the input back.
            if (!hostkit::is_ordinary(e)) throw;
            answer = text;
        }
        return answer;
    });
}

}  // namespace

void define_functions(const py::Ref& g) {
    py::ModuleBuilder(g)
        .def("unescape", "text", [](py::Call& c) { return c.global("html").call("unescape", c[0]); })
        .def("translate", "ttx, source_lang=\"auto\", destination_lang=\"auto\"", [](py::Call& c) {
            const py::Ref& text = c[0];
            py::ssize_t n = text.len();
            if (n > kMaxSingleRequest) return translate_halves(c, text, n, c[1], c[2]);
            return translate_one(c, text, c[1], c[2]);
        });
}

}  // namespace gtcore
