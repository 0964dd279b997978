// Module set-up of the translator `gt.core`.
#include "gtcore.h"
#include "hostkit.h"
#include "user_agent.h"

namespace gtcore {

const char* const kServiceHost = "translate.google.com";

namespace {

// The browser version of the user-agent value in the module's `headers`.
const char* const kChromeVersion = "131.0.0.0";

void setup(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");

    // Regular expressions are part of the set-up the network plug-in expects, although the
    // result is found by a scan of our own (see first_result).
    hostkit::bind_imports(g, {{"re"},
                              {"html"},
                              {"requests"},
                              {"urllib.parse", {"quote"}},
                              {"Components.config", {"config"}},
                              {"math"}});

    const std::string host = kServiceHost;
    py::ModuleBuilder(g)
        .attr("headers", py::dict({{"referer", py::str("https://" + host + "/")},
                                   {"user-agent", py::str(webkit::desktop_user_agent(kChromeVersion))}}))
        // Request address: destination language, source language, percent-encoded text.
        .attr("base_link", py::str("http://" + host + "/m?tl={}&sl={}&q={}"))
        // Largest translation page read, in bytes (the service's page is some tens of kilobytes).
        .attr("PAGE_MAX_BYTES", py::integer(2 * 1024 * 1024));

    define_functions(g);
}

}  // namespace
}  // namespace gtcore

PYGLUE_MODULE(core, gtcore::setup)
