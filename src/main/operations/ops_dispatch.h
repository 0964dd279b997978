// The branches of the pop-up dispatcher that live beside their operations.
#pragma once
#include "pyglue.h"

#include <string>

namespace fm {
namespace ops {

// The permission and ownership keys ("set_permission", the four modes and the two ownership
// changes). Returns false when `key` is none of them.
bool permission_key(const py::Call& c, const py::Ref& self, const std::string& key);

// The keys of the transfer group: the busy test first, then copy, move and delete (asked),
// the folder size and the rename start. Any other key does nothing.
void transfer_group(const py::Call& c, const py::Ref& self, const std::string& key);

}  // namespace ops
}  // namespace fm
