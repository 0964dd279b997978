// Small helpers shared by the file-opening code and the viewer screens.
#pragma once
#include <string>

#include "pyglue.h"
#include "file_manager.h"

namespace fm::view {

// The last path component (the text after the last "/"; all of it without one).
inline std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fm::view
