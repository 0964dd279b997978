// search_subtitles: hands the search to the framework's server client.
#include "seeker.h"

namespace seeker {

void define_search(const py::Ref& g) {
    const char* sig =
        "file_original_path, title, tvshow, year, season, episode, set_temp, rar, lang1, lang2, lang3, stack";
    py::ModuleBuilder(g).def("search_subtitles", sig, [](py::Call& c) {
        // c[0] file_original_path, c[6] set_temp, c[7] rar and c[11] stack are not used.
        const py::Ref& title = c[1];
        const py::Ref& tvshow = c[2];
        const py::Ref& year = c[3];
        const py::Ref& season = c[4];
        const py::Ref& episode = c[5];

        py::Ref client = c.global("OSDBServer")();
        py::Ref translate = c.global("languageTranslate");
        py::Ref l1 = translate(c.arg("lang1"), 0, 2);
        py::Ref l2 = translate(c.arg("lang2"), 0, 2);
        py::Ref l3 = translate(c.arg("lang3"), 0, 2);
        // The client takes the year last.
        py::Ref result = client.call("search_subtitles", title, tvshow, season, episode, l1, l2, l3, year);
        return py::tuple({result, py::str(""), py::str("")});
    });
}

}  // namespace seeker
