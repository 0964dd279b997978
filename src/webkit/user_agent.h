// How the modules' web requests present themselves to the web services they ask.
#pragma once

#include <string>

namespace webkit {

// The user-agent value of a desktop browser (Chrome of the given version on 64-bit Windows):
// the services answer such a browser with the pages the modules read.
std::string desktop_user_agent(const char* chrome_version);

}  // namespace webkit
