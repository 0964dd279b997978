// Module set-up of the subtitle seeker `service`.
#include "hostkit.h"
#include "seeker.h"
#include "user_agent.h"

namespace seeker {
namespace {

// The browser version of the user-agent value in the module's `headers`, sent with every download.
const char* const kChromeVersion = "141.0.0.0";

void setup(const py::Ref& module) {
    py::Ref g = module.attr("__dict__");

    // The server client lives next to us in the seeker package, the code converter one level up.
    hostkit::bind_imports(
        g, {{"os"}, {"requests"}, {"util", {"OSDBServer"}, 1}, {"utilities", {"languageTranslate"}, 2}});

    // ">>> ZEL:: <folder>/<file> <<<", from the path the module was loaded from.
    py::Ref path = g.item("os").attr("path");
    py::Ref file = g.item("__file__");
    py::Ref folder_name = path.call("basename", path.call("dirname", file));
    py::Ref file_name = path.call("basename", file);
    py::ModuleBuilder(g)
        .attr("seeker_name", py::str(">>> ZEL:: " + folder_name.as_text() + "/" + file_name.as_text() + " <<<"))
        .attr("headers", py::dict({{"user-agent", py::str(webkit::desktop_user_agent(kChromeVersion))}}))
        // Bounds of one download: the largest subtitle answer in bytes, and the seconds that the
        // whole download may take (each wait for the server is bounded apart, by 20 seconds).
        .attr("DOWNLOAD_MAX_BYTES", py::integer(4 * 1024 * 1024))
        .attr("DOWNLOAD_DEADLINE", py::integer(60));

    define_search(g);
    define_download(g);
}

}  // namespace
}  // namespace seeker

PYGLUE_MODULE(service, seeker::setup)
