// The user-agent value the modules send.
#include "user_agent.h"

namespace webkit {

std::string desktop_user_agent(const char* chrome_version) {
    return std::string("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/") +
           chrome_version + " Safari/537.36";
}

}  // namespace webkit
