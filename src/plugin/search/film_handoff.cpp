// The film hand-off: fetches a title's film record, writes the module-level film values and
// opens the details screen with them. The result screen hands off the chosen title, the
// favourites screen a stored one.
#include "film_values.h"
#include "search.h"

namespace imdb {
namespace {

// The guarded film values, in the order they are written: (value, accessor, fall-back).
struct FilmValue {
    const char* name;
    const char* accessor;
    const char* fallback;
};
const FilmValue kGuarded[] = {
    {film::kPlot, "plot", "N/A"},           {film::kDirector, "director", "N/A"}, {film::kWriter, "writer", "N/A"},
    {film::kRating, "rating", "N/A"},       {film::kVotes, "glasova", "N/A"},     {film::kGenre, "genre", "N/A"},
    {film::kCountry, "country", "N/A"},     {film::kRuntime, "runtime", "N/A"},   {film::kYear, "year", ""},
    {film::kStudio, "studio", "N/A"},       {film::kReleased, "released", "N/A"}, {film::kRated, "rated", "N/A"},
    {film::kMetascore, "metascore", "N/A"}, {film::kActors, "actors", ""},        {film::kType, "type", ""},
};

py::Ref text_of(const py::Ref& v) { return py::builtin("str")(v); }

// The id to hand off: the screen's own IMDb id, else the selected row's; a null Ref when
// neither begins with "tt" (or there is no row to take one from).
py::Ref chosen_id(const py::Ref& self) {
    py::Ref own = self.attr("imdbTT");
    if (starts_with(own, "tt")) return own.call("strip");
    py::Ref member;
    const bool selected = hostkit::ignore_errors([&] {
        py::Ref index = widget(self, "imdbList").call("getSelectedIndex");
        member = self.attr("imdbList").item(index).item(2);
    });
    if (!selected) return py::Ref();  // no rows, or no selection
    if (starts_with(member, "tt")) return member.call("strip");
    return py::Ref();
}

}  // namespace

bool hand_off_film(const py::Call& c, const py::Ref& session, const py::Ref& id, TitleFailure on_failure) {
    c.set_global(film::kImdbId, id);

    py::Ref record;
    c.set_global(film::kAnswer, py::str("False"));
    const bool answered = hostkit::ignore_errors([&] {
        record = c.global("Movie")(py::kw("id", id));
        c.set_global(film::kAnswer, record.call("response"));
    });
    if (!answered) c.set_global(film::kAnswer, py::str("False"));
    if (c.global(film::kAnswer).str() != "True") return false;

    // A found film without a title or a poster cannot be shown: the hand-off ends there.
    try {
        c.set_global(film::kTitle, text_of(record.call("title")));
        c.set_global(film::kCover, text_of(record.call("poster")));
    } catch (const py::Error& e) {
        if (on_failure == TitleFailure::reaches_host || !hostkit::is_ordinary(e)) throw;
        console({py::str(" - the film record of "), id, py::str(" gives no title or poster: "), hostkit::error_text(e)});
        return false;
    }
    for (const FilmValue& v : kGuarded) {
        py::Ref value = py::str(v.fallback);
        hostkit::ignore_errors([&] { value = text_of(record.call(v.accessor)); });
        c.set_global(v.name, value);
    }

    std::vector<py::Ref> args{c.global("ZELimdbMoiveInfo")};
    for (const char* name : film::kDetailsArguments) args.push_back(c.global(name));
    session.attr("open").call_with(args, {});
    return true;
}

py::Ref ParsirajPodatke(py::Call& c) {
    py::Ref self = c[0];
    py::Ref id = chosen_id(self);
    if (!id) return py::None();
    if (!hand_off_film(c, self.attr("session"), id, TitleFailure::reaches_host)) return py::None();
    if (starts_with(self.attr("imdbTT"), "tt")) self.call("close");
    return py::None();
}

}  // namespace imdb
