// Replacing a file's whole content without ever leaving a cut-off file.
#pragma once
#include "pyglue.h"

namespace fm {

// Writes `data` (bytes) to a temporary file beside `path` (its link target, when it is a
// symbolic link), flushes it to the disk and renames it over the old file. The old file's
// permission bits (and owner, where allowed) are kept; a new file gets the usual permissions.
// On any failure the temporary file is removed, the old file stays as it was and the error
// reaches the caller.
void replace_file_content(const py::Ref& path, const py::Ref& data);

}  // namespace fm
