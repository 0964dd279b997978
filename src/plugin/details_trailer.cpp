// The details screen's trailer: looked up once in the background while the screen loads, and
// played from the "Trailer" button in the makers' player, or in the module's own minimal
// player when that package is missing.
#include "details_screen.h"

namespace imdb {
namespace details {
namespace {

constexpr long long kServiceType = 4097;  // the host's media service: a file or a web address

void popup(const py::Ref& self, long long ms, const py::Ref& title, const py::Ref& message,
           const char* icon = "information") {
    hostkit::notice(self.attr("cacheDialog"), ms, title, message, icon);
}

void stop_popup(const py::Ref& self) {
    py::Ref dialog = self.attr("cacheDialog");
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
    py::Ref imdb_id = self.attr(kOwnImdbId);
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
        if (found) self.set_attr("trailer_url", address);
        stop_popup(self);
    });
    return py::None();
}

py::Ref playTrailer(py::Call& c) {
    py::Ref self = c[0];
    py::Ref address = self.attr("trailer_url");
    if (address.is_str() && address == "") {
        popup(self, 1000, tr(c, "No trailer found.") + " ", film_text(self));
        return py::None();
    }
    popup(self, 1000, tr(c, "Starting trailer..."), film_text(self));
    self.attr("timer1").call("start", 20, true);
    return py::None();
}

py::Ref playTrailer1(py::Call& c) {
    py::Ref self = c[0];
    try {
        py::Ref address = self.attr("trailer_url");
        if (!address.call("startswith", "http").truthy()) {
            popup(self, 4000, self.attr(kOwnTitle), tr(c, "No trailer. Sorry!\n"));
            return py::None();
        }
        py::Ref player = makers_player(c);
        if (!player) {
            self.call("playTrailerWithOldPlayer");
            return py::None();
        }
        // The module's id goes when it is no IMDb title id, as the favourites and a second
        // start expect; the player gets this screen's own film's id, or the empty text.
        if (!starts_with(c.global("imdbID"), "tt")) c.set_global("imdbID", py::str(""));
        py::Ref own_id = self.attr(kOwnImdbId);
        py::Ref imdb_id = starts_with(own_id, "tt") ? own_id : py::str("");
        self.attr("session").call("open", player, address, film_text(self) + " - Trailer", kServiceType, "", imdb_id,
                                  "", "", tr(c, "Trailer"), false);
        stop_popup(self);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        popup(self, 5000, self.attr(kOwnTitle), hostkit::error_text(e), "error");
    }
    return py::None();
}

py::Ref playTrailerWithOldPlayer(py::Call& c) {
    py::Ref self = c[0];
    try {
        py::Ref reference = c.global("eServiceReference")(kServiceType, 0, self.attr("trailer_url"));
        reference.call("setName", film_text(self) + " - Trailer");
        self.attr("session").call("open", c.global("YouTubePlayer"), reference);
    } catch (const py::Error& e) {
        if (!hostkit::is_ordinary(e)) throw;
        if (!e.matches(py::exc::IndexError)) console({py::str(" - trailer player failed: "), hostkit::error_text(e)});
    }
    return py::None();
}

}  // namespace details
}  // namespace imdb
