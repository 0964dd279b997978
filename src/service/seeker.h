// Subtitle seeker for the subtitles framework: search through the framework's own server client,
// download of one chosen entry into a ".srt" file.
#pragma once

#include "pyglue.h"

namespace seeker {

// Defines `search_subtitles` in the module namespace `g`.
void define_search(const py::Ref& g);
// Defines `download_subtitles` in the module namespace `g`.
void define_download(const py::Ref& g);

}  // namespace seeker
