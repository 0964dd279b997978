// translate and unescape: one GET of the mobile page per text, two for long texts.
#include "gtcore.h"

namespace gtcore {

namespace {

// The translation stands, still HTML-escaped, in the first element of one of these classes.
const char* const kResultPattern = "(?s)class=\"(?:t0|result-container)\">(.*?)<";
// Longer texts do not fit into one request address and go in two halves.
constexpr Py_ssize_t kMaxSingleRequest = 4999;

py::Ref slice(const py::Ref& seq, const py::Ref& start, const py::Ref& stop) {
    return seq.item(py::builtin("slice")(start, stop));
}

// Address of the page for `text`: the text percent-encoded (letters, digits, "_.-~" and "/" stay).
py::Ref page_address(const py::Call& c, const py::Ref& text, const py::Ref& source, const py::Ref& destination) {
    py::Ref encoded = c.global("quote")(text, py::kw("safe", "/"));
    return c.global("base_link").call("format", destination, source, encoded);
}

// Fetches one page through `client` (the requests module or a session) and returns all matches
// of the result pattern, or an empty Ref when the server answered with an error status.
py::Ref fetch_matches(const py::Call& c, const py::Ref& client, const py::Ref& address) {
    py::Ref timeout =
        py::builtin("int")(c.global("config").attr("plugins").attr("dovrikzel").attr("SmallTimeout").attr("value"));
    py::Ref response = client.call("get", address, py::kw("headers", c.global("headers")), py::kw("timeout", timeout));
    if (response.attr("status_code").as_long() >= 400) return py::Ref();
    return c.global("re").call("findall", kResultPattern, response.attr("text"));
}

bool is_guarded_failure(const py::Error& e) {
    // The HTTP client's request errors and every other ordinary error give the input back;
    // exit requests and keyboard interrupts go on to the caller.
    return e.matches(PyExc_Exception);
}

// Where a long text is cut: at the blank nearest the middle, so no word is split in two; the
// blank itself is left out (the halves are joined again with one blank). Without a usable
// blank, the cut falls at the middle, the first half taking the odd character.
// Returns (end of the first half, start of the second half).
std::pair<Py_ssize_t, Py_ssize_t> cut_position(const py::Ref& text, Py_ssize_t n) {
    const Py_ssize_t middle = (n + 1) / 2;
    if (!text.is_str()) return {middle, middle};
    // Blanks at the very ends are ignored: they would leave a half empty.
    const Py_ssize_t centre_left = (n - 1) / 2;
    Py_ssize_t left = text.call("rfind", " ", 1, centre_left + 1).as_long();
    Py_ssize_t right = text.call("find", " ", centre_left + 1, n - 1).as_long();
    if (left < 0 && right < 0) return {middle, middle};
    auto distance = [n](Py_ssize_t i) { return i * 2 + 1 > n ? i * 2 + 1 - n : n - i * 2 - 1; };
    Py_ssize_t at = left;
    if (left < 0 || (right >= 0 && distance(right) < distance(left))) at = right;
    return {at, at + 1};
}

py::Ref translate_one(const py::Call& c, const py::Ref& text, const py::Ref& source, const py::Ref& destination) {
    py::Ref address = page_address(c, text, source, destination);
    try {
        py::Ref matches = fetch_matches(c, c.global("requests"), address);
        if (!matches || matches.len() == 0) return text;
        return c.global("unescape")(matches.item(Py_ssize_t(0)));
    } catch (const py::Error& e) {
        if (!is_guarded_failure(e)) throw;
        return text;
    }
}

py::Ref translate_halves(const py::Call& c, const py::Ref& text, Py_ssize_t n, const py::Ref& source,
                         const py::Ref& destination) {
    auto cut = cut_position(text, n);
    py::Ref first = slice(text, py::integer(0), py::integer(cut.first));
    py::Ref second = slice(text, py::integer(cut.second), py::None());
    // One session for both requests: connection and cookies carry over to the second half.
    py::Ref session = c.global("requests").attr("Session")();

    py::Ref answer = text;
    try {
        py::Ref first_matches = fetch_matches(c, session, page_address(c, first, source, destination));
        if (first_matches) {
            // The second half is asked even when the first page had no result.
            py::Ref second_matches = fetch_matches(c, session, page_address(c, second, source, destination));
            if (second_matches && first_matches.len() > 0 && second_matches.len() > 0) {
                py::Ref unescape = c.global("unescape");
                answer = py::str(" ").call("join", py::list({unescape(first_matches.item(Py_ssize_t(0))),
                                                             unescape(second_matches.item(Py_ssize_t(0)))}));
            }
        }
    } catch (const py::Error& e) {
        if (!is_guarded_failure(e)) {
            try { session.call("close"); } catch (const py::Error&) {}
            throw;
        }
        answer = text;
    }
    session.call("close");
    return answer;
}

}  // namespace

void define_functions(const py::Ref& g) {
    g.set_item("unescape", py::def(g, "unescape", "text", [](py::Call& c) {
        return c.global("html").call("unescape", c[0]);
    }));

    g.set_item("translate", py::def(g, "translate", "ttx, source_lang=\"auto\", destination_lang=\"auto\"",
                                    [](py::Call& c) {
        const py::Ref& text = c[0];
        Py_ssize_t n = text.len();
        if (n > kMaxSingleRequest) return translate_halves(c, text, n, c[1], c[2]);
        return translate_one(c, text, c[1], c[2]);
    }));
}

}  // namespace gtcore
