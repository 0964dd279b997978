// Online translator through the translation service's mobile web page.
#pragma once

#include "pyglue.h"

namespace gtcore {

// Public host of the translation service's web page.
extern const char* const kServiceHost;

// Defines `unescape` and `translate` in the module namespace `g`.
void define_functions(const py::Ref& g);

}  // namespace gtcore
