// The module-level film values: the film that the title search's or the favourites' hand-off
// found (film_handoff.cpp writes them, the details screen reads them when it loads), each named
// once so that a search for one name finds every writer and reader. They are module globals,
// read and written through c.global(...) / c.set_global(...) at each use (another screen or
// plug-in may replace them meanwhile): these constants only name them.
//
// The details screen keeps its own copy of some of them in attributes of the same names, and
// shows each text in a label of the same name (details/details.h).
#pragma once

namespace imdb::film {

constexpr const char* kTitle = "mTitle";
constexpr const char* kCover = "mCover";  // the poster's web address, or "N/A"
constexpr const char* kPlot = "mPlot";
constexpr const char* kDirector = "mDirector";
constexpr const char* kWriter = "mWriter";
constexpr const char* kRating = "mRating";
constexpr const char* kVotes = "mVotes";
constexpr const char* kGenre = "mGenre";
constexpr const char* kCountry = "mCountry";
constexpr const char* kRuntime = "mRuntime";
constexpr const char* kYear = "mYear";
constexpr const char* kStudio = "mStudio";
constexpr const char* kReleased = "mReleased";
constexpr const char* kRated = "mRated";
constexpr const char* kMetascore = "mMetascore";
constexpr const char* kActors = "mActors";  // the cast, names separated by ","
constexpr const char* kType = "mType";      // "movie" or "series"
constexpr const char* kImdbId = "imdbID";
// The film-database id of the film whose details are shown ("" until its loading finds it).
constexpr const char* kTmdbId = "tmbdID";
// The film record's answer to the hand-off's lookup: "True" when the film was found.
constexpr const char* kAnswer = "odgovor";

// The values the details screen is opened with, after its class, in this order.
constexpr const char* kDetailsArguments[] = {
    kTitle,   kCover,    kPlot,     kDirector, kWriter,   kRating, kVotes,  kGenre,   kCountry,
    kRuntime, kYear,     kStudio,   kReleased, kRated,    kMetascore, kActors, kImdbId, kType,
};

}  // namespace imdb::film
