// The title search of the result screen: one POST to IMDb's GraphQL title suggestions, whose
// answer becomes the numbered rows of the result list. No result closes the screen quietly; a
// failed request or answer closes it after one console line.
#include "bounded_get.h"
#include "search.h"
#include "user_agent.h"

namespace imdb {
namespace {

const char* const kChromeVersion = "120.0.0.0";  // of the browser the search presents itself as

// The query: 15 lines joined by line feeds, each indented as the service's web client sends it.
std::string suggest_query() {
    static const std::pair<int, const char*> lines[] = {
        {0, "query SuggestSearch($q: String!) {"},
        {14, "mainSearch(first: 20, options: {searchTerm: $q, type: TITLE}) {"},
        {16, "edges {"},
        {18, "node {"},
        {20, "entity {"},
        {22, "... on Title {"},
        {24, "id"},
        {24, "titleText { text }"},
        {24, "releaseYear { year }"},
        {22, "}"},
        {20, "}"},
        {18, "}"},
        {16, "}"},
        {14, "}"},
        {12, "}"},
    };
    std::string q;
    for (const auto& l : lines) {
        if (!q.empty()) q += "\n";
        q += std::string(static_cast<size_t>(l.first), ' ') + l.second;
    }
    return q;
}

// One result row from one edge, or a null Ref when the entry is empty or malformed: an entry
// that cannot be read is skipped without discarding the others.
py::Ref row_of(const py::Ref& edge, long long number) {
    if (!edge.is_dict()) return py::Ref();
    py::Ref node = edge.call("get", "node", py::dict());
    if (!node.is_dict()) return py::Ref();
    py::Ref entity = node.call("get", "entity", py::dict());
    if (!entity.truthy() || !entity.is_dict()) return py::Ref();

    py::Ref title = entity.call("get", "titleText", py::dict());
    if (!title.is_dict()) return py::Ref();
    py::Ref name = title.call("get", "text", "Unknown");
    if (!name.is_str()) return py::Ref();

    py::Ref id = entity.call("get", "id", "");
    if (!id.is_str()) id = py::str("");

    // The year part only for a known year: a missing, null or empty releaseYear, or one
    // without a year, gives none.
    std::vector<py::Ref> display{py::str(std::to_string(number) + ".    "), name};
    py::Ref release = entity.call("get", "releaseYear");
    if (release.is_dict() && release.truthy()) {
        py::Ref year = release.call("get", "year");
        if (!year.is_none()) display.insert(display.end(), {py::str(" ("), py::builtin("str")(year), py::str(")")});
    }
    return py::tuple({join(display), py::str(""), id, py::str("")});
}

}  // namespace

py::Ref dohvatiPretragu(py::Call& c) {
    py::Ref self = c[0], search_query = c[1];
    try {
        py::Ref origin = c.global("IMDB_ORIGIN");
        py::Ref headers = py::dict({
            {"accept", py::str("application/graphql+json, application/json")},
            {"content-type", py::str("application/json")},
            {"user-agent", py::str(webkit::desktop_user_agent(kChromeVersion))},
            {"origin", origin},
            {"referer", join({origin, py::str("/")})},
            {"x-imdb-client-name", py::str("imdb-web-next-localized")},
        });
        py::Ref body = py::dict({
            {"query", py::str(suggest_query())},
            {"operationName", py::str("SuggestSearch")},
            {"variables", py::dict({{"q", search_query}})},
        });
        // The answer is read on the interface's thread: its size is bounded, and the time-out
        // bounds the whole request, not each wait for data, so a trickling server cannot hold
        // the interface longer; the choice of the answer's encoding is part of that request.
        // Running out of either fails the search as a dead network does.
        const double seconds = c.global("SEARCH_TIMEOUT").as_double();
        py::Ref answer = webkit::bounded_request(c.globals(), c.global("requests"), "post", c.global("IMDB_GRAPHQL_URL"),
                                                 headers, py::dict({{"json", body}}),
                                                 {seconds, seconds, c.global("SEARCH_MAX_BYTES").as_long()},
                                                 webkit::Reading::text);
        answer.call("raise_for_status");
        py::Ref data = answer.call("json");

        self.set_attr("imdbList", py::list({}));
        py::Ref edges =
            data.call("get", "data", py::dict()).call("get", "mainSearch", py::dict()).call("get", "edges", py::list({}));
        if (!edges.truthy()) {
            self.call("close");
            return py::None();
        }
        // Single entries may be malformed and are skipped; results that are no array at all
        // are a malformed answer.
        if (!edges.is_list()) py::raise(py::exc::TypeError, "the search results are not an array");
        py::Ref rows = self.attr("imdbList");
        long long number = 0;
        for (const py::Ref& edge : edges) {
            py::Ref row = row_of(edge, ++number);
            if (row) rows.call("append", row);
        }
        widget(self, "imdbList").call("setList", rows);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        console({py::str(" - title search failed: "), py::str(e.what())});
        self.call("close");
    }
    return py::None();
}

}  // namespace imdb
