// Module set-up of the translator `gt.core`.
#include "gtcore.h"
#include "hostkit.h"

namespace gtcore {

const char* const kServiceHost = "translate.google.com";
const char* const kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";

namespace {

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
        .attr("headers",
              py::dict({{"referer", py::str("https://" + host + "/")}, {"user-agent", py::str(kUserAgent)}}))
        // Request address: destination language, source language, percent-encoded text.
        .attr("base_link", py::str("http://" + host + "/m?tl={}&sl={}&q={}"))
        // Largest translation page read, in bytes (the service's page is some tens of kilobytes).
        .attr("PAGE_MAX_BYTES", py::integer(2 * 1024 * 1024));

    define_functions(g);
}

}  // namespace
}  // namespace gtcore

PYGLUE_MODULE(core, gtcore::setup)
