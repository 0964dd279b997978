// Weak placeholders for the guide screen, guide hooks and plug-in entries: the files that build
// them define the same functions and replace these at link time.
#include "guide_parts.h"

namespace imdb {

__attribute__((weak)) void add_guide_screen_methods(py::ClassBuilder&) {}
__attribute__((weak)) void define_guide_hooks(const py::Ref&) {}
__attribute__((weak)) void define_plugin_entries(const py::Ref&) {}

}  // namespace imdb
