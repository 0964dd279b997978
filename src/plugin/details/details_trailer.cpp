// The details screen's trailer: looked up once in the background while the screen loads, and
// played from the "Trailer" button in the makers' player, or in the module's own minimal
// player when that package is missing.
#include "details.h"

namespace imdb {
namespace details {
namespace {

void popup(const DetailsScreen& screen, long long ms, const py::Ref& title, const py::Ref& message,
           const char* icon = "information") {
    hostkit::notice(screen.popup(), ms, title, message, icon);
}

void stop_popup(const DetailsScreen& screen) {
    py::Ref dialog = screen.popup();
    if (dialog.attr("Shown").truthy()) dialog.call("stop");
}

// The makers' player screen, or a null Ref when the package or the screen cannot be loaded.
py::Ref makers_player(const py::Call& c) {
    try {
        return py::from_import(c.globals(), "Tools.ZELplayer.zelplayer", {"ZELplayer"}, 0)[0];
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::ImportError)) throw;
        return py::Ref();
    }
}

}  // namespace

// Runs on the trailer search's worker thread: only the trailer module's call happens here. Its
// result is stored and the wait pop-up stopped on the interface thread, in that order; a screen
// that has closed meanwhile gets nothing.
py::Ref ImdbTrailer(py::Call& c) {
    py::Ref self = c[0];
    if (!hostkit::screen_is_open(self)) return py::None();
    py::Ref imdb_id = DetailsScreen(self).imdb_id();
    py::Ref address;
    if (imdb_id != "") {
        try {
            address = c.global("TRAILER").call("_get_imdb_trailer", imdb_id);
        } catch (const py::Error& e) {
            if (!hostkit::is_ordinary(e)) throw;
            console({py::str(" - trailer search failed: "), hostkit::error_text(e)});
        }
    }
    const bool found = static_cast<bool>(address);
    py::post_to_ui([self, found, address] {
        if (!hostkit::screen_is_open(self)) return;
        const DetailsScreen screen(self);
        if (found) screen.set_trailer_url(address);
        stop_popup(screen);
    });
    return py::None();
}

py::Ref playTrailer(py::Call& c) {
    const DetailsScreen screen(c[0]);
    py::Ref address = screen.trailer_url();
    if (address.is_str() && address == "") {
        popup(screen, kShortNoticeMs, tr(c, "No trailer found.") + " ", screen.film_text());
        return py::None();
    }
    popup(screen, kShortNoticeMs, tr(c, "Starting trailer..."), screen.film_text());
    hostkit::start_after_paint(c[0].attr("timer1"));
    return py::None();
}

py::Ref playTrailer1(py::Call& c) {
    py::Ref self = c[0];
    const DetailsScreen screen(self);
    try {
        py::Ref address = screen.trailer_url();
        if (!address.call("startswith", "http").truthy()) {
            popup(screen, 4000, screen.title(), tr(c, "No trailer. Sorry!\n"));
            return py::None();
        }
        py::Ref player = makers_player(c);
        if (!player) {
            self.call("playTrailerWithOldPlayer");
            return py::None();
        }
        // The module's id goes when it is no IMDb title id, as the favourites and a second
        // start expect; the player gets this screen's own film's id, or the empty text.
        if (!starts_with(c.global(film::kImdbId), "tt")) c.set_global(film::kImdbId, py::str(""));
        py::Ref own_id = screen.imdb_id();
        py::Ref imdb_id = starts_with(own_id, "tt") ? own_id : py::str("");
        self.attr("session").call("open", player, address, screen.film_text() + " - Trailer",
                                  hostkit::kMediaServiceType, "", imdb_id, "", "", tr(c, "Trailer"), false);
        stop_popup(screen);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        popup(screen, 5000, screen.title(), hostkit::error_text(e), "error");
    }
    return py::None();
}

py::Ref playTrailerWithOldPlayer(py::Call& c) {
    py::Ref self = c[0];
    const DetailsScreen screen(self);
    try {
        py::Ref reference = c.global("eServiceReference")(hostkit::kMediaServiceType, 0, screen.trailer_url());
        reference.call("setName", screen.film_text() + " - Trailer");
        self.attr("session").call("open", c.global("YouTubePlayer"), reference);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        if (!e.matches(py::exc::IndexError)) console({py::str(" - trailer player failed: "), hostkit::error_text(e)});
    }
    return py::None();
}

}  // namespace details
}  // namespace imdb
